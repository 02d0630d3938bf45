#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/maps/WebMercator.h"

namespace peregra::platform::maps {

// What a piece of the base map is, in the order it is drawn (later classes over earlier ones).
enum class BaseMapClass : std::uint8_t {
    sea,
    water,
    green,
    sand,
    pedestrianArea,
    building,
    footway,
    steps,
    minorRoad,
    road,
    majorRoad,
};
inline constexpr int baseMapClassCount = 11;

// One drawable piece: an area (outer rings and holes, filled even-odd) or a line (each ring a
// separate line), in Web Mercator world coordinates.
struct BaseMapFeature {
    BaseMapClass featureClass = BaseMapClass::building;
    bool area = false;
    std::vector<std::vector<WorldPoint>> rings;
};

// The rectangle of the world plane, in world units, that a tile's features cover.
struct WorldRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool intersects(const WorldRect& other) const {
        return left <= other.right && right >= other.left && top <= other.bottom && bottom >= other.top;
    }
};

struct BaseMapTile {
    WorldRect bounds;
    std::vector<BaseMapFeature> features;
};

// The features simplified for one zoom level (half a point at that zoom) and clipped to the
// squares of the tiles of `tileZoom`: a tile's bounds are its square grown by tileMargin of its
// side on every side, and it holds the parts of the features that lie within them, so drawing
// the square needs that tile alone. The first band holds every tile that has something in it;
// the others every tile of the data's region, empty ones too, and beyond it, where there is
// only sea and land, the first band's tiles stand in.
struct BaseMapBand {
    int level = 0;
    int tileZoom = 0;
    std::vector<BaseMapTile> tiles;
};

// A base map file: pre-projected, per-zoom simplified, tiled geometry. Layout (little-endian):
// "PRGBMAP2", u32 band count; per band u8 level, u8 tile zoom, u32 tile count, and per tile
// four f64 bounds, u64 offset and u64 length of its block. A block holds a varint feature count
// and per feature u8 class, u8 area flag, varint ring count, and per ring a varint point count
// and the points as zig-zag varint differences of x and y in units of 2^-30 world. The digit of
// the magic is the version: files of another version are refused, and the build makes the file
// again.
class BaseMapFile {
public:
    static constexpr int version = 2;
    // How far a tile's bounds reach past its square, as a share of its side: more than half the
    // widest line at every zoom a band is drawn at, from zoom 10 on.
    static constexpr double tileMargin = 1.0 / 32;

    struct TileEntry {
        WorldRect bounds;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    struct BandEntry {
        int level = 0;
        int tileZoom = 0;
        std::vector<TileEntry> tiles;
    };

    static std::string write(const std::vector<BaseMapBand>& bands);
    // Checks the header and the tile index; the tiles are decoded on demand.
    static foundation::Result<std::shared_ptr<const BaseMapFile>> open(std::string bytes);
    // The same over bytes that outlive the file (built into the program), read where they lie.
    static foundation::Result<std::shared_ptr<const BaseMapFile>> openInPlace(std::string_view bytes);

    const std::vector<BandEntry>& bands() const { return bands_; }
    // The band drawn at `zoom`: the first whose level reaches zoom - 1, else the last.
    std::size_t bandForZoom(double zoom) const;
    foundation::Result<std::vector<BaseMapFeature>> decodeTile(std::size_t band, std::size_t tile) const;

private:
    static foundation::Result<std::shared_ptr<const BaseMapFile>> indexed(std::shared_ptr<BaseMapFile> file);

    std::string owned_;  // empty when the file reads bytes it does not own
    std::string_view bytes_;
    std::vector<BandEntry> bands_;
};

}  // namespace peregra::platform::maps
