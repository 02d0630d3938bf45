#!/usr/bin/env bash
# Decodes the benchmark's 100,000-point encoded path with the npm package
# @googlemaps/polyline-codec on node, for comparison with bench_maps' figures. Skips the node
# figure when node or npm is absent. The package is installed once into the build directory; it
# is only ever run here, never shipped.
#
#   bench/polyline_node.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${PEREGRA_BUILD_DIR:-$root/build}}"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "node: skipped (node or npm not installed)"
  exit 0
fi
work="$build/bench-node"
mkdir -p "$work"
if [ ! -d "$work/node_modules/@googlemaps/polyline-codec" ]; then
  (cd "$work" && npm install --silent --no-audit --no-fund @googlemaps/polyline-codec >/dev/null)
fi
"$build/bench/bench_maps" --write-path "$work/path.txt"
cd "$work"
node -e '
const { decode } = require("@googlemaps/polyline-codec");
const text = require("fs").readFileSync("path.txt", "utf8");
for (let i = 0; i < 20; i++) decode(text, 5);  // warm up the JIT
const runs = 200;
const start = process.hrtime.bigint();
let points = 0;
for (let i = 0; i < runs; i++) points += decode(text, 5).length;
const us = Number(process.hrtime.bigint() - start) / 1000 / runs;
console.log(`node @googlemaps/polyline-codec: ${us.toFixed(0)} us per decode of ${points / runs} points`);
'
