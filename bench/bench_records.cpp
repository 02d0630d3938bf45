// Decoding an answer of server places from its bytes into records, against nlohmann::json::parse
// of the same bytes alone (which builds no record at all). The ratios run both sides alternately
// at 1,000, 10,000 and 100,000 places; the Google Benchmark figures below are single timings at
// 10,000.
#include <benchmark/benchmark.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "Alternating.h"
#include "model/DBPlace.h"
#include "model/Json.h"

namespace {

// Builds a JSON array of synthetic places and measures how long turning it into records takes
// compared with parsing alone. The ratio run makes its own text for each size and stops the
// program if a decode comes back short. The registered benchmarks share one cached text of kPlaces
// places, and they split the cost into parsing, decoding from bytes, and decoding from JSON
// already parsed.
constexpr int kPlaces = 10000;

std::string placesText(int count = kPlaces) {
    nlohmann::json places = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        // Every inner pair starts with a string key, so nlohmann::json builds an object. The three
        // feedback strings are no such pairs and become an array.
        places.push_back({
            {"id", "5f1c0a" + std::to_string(100000 + i)},
            {"title", "Место номер " + std::to_string(i)},
            {"coordinates", std::to_string(55.7 + i * 1e-5) + " " + std::to_string(37.6 + i * 1e-5)},
            {"address", "Тверская улица, " + std::to_string(i % 300)},
            {"description", "A place worth a walk: a long enough description of what can be seen there."},
            {"contacts", "+7 495 000-00-00"},
            {"englishTags", "sights;arts"},
            {"tags", "достопримечательности;искусство"},
            {"feedbacks", {"Nice", "Crowded at noon", "Would come again"}},
            {"limitations", "None"},
            {"rating", 3.5 + (i % 15) / 10.0},
            {"pictureLink", "https://pictures.example/" + std::to_string(i) + ".jpg"},
            {"source", "server"},
            {"dateTime", "2018-06-01T09:05:07"},
            {"unknownKey", i},
        });
    }
    return places.dump();
}

const std::string& text() {
    // Built on the first call and kept until exit, so the returned reference stays valid across
    // benchmarks.
    static const std::string bytes = placesText();
    return bytes;
}

void BM_ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto json = nlohmann::json::parse(text());
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}

void BM_DecodeFromBytes(benchmark::State& state) {
    for (auto _ : state) {
        auto places = peregra::decodeJsonArrayText<peregra::DBPlace>(text());
        // ok() is tested first, so value() is read only after a successful decode.
        if (!places.ok() || places.value().size() != static_cast<std::size_t>(kPlaces)) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(places);
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}

void BM_DecodeArrayOnly(benchmark::State& state) {
    // Parsed before the loop, so the timing covers decodeArray without the parser.
    const auto json = nlohmann::json::parse(text());
    for (auto _ : state) {
        auto places = peregra::decodeArray<peregra::DBPlace>(json);
        benchmark::DoNotOptimize(places);
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}

void decodingRatios() {
    namespace bench = peregra::bench;
    std::vector<std::pair<std::size_t, double>> growth;
    // Larger inputs get fewer rounds, which limits the total running time.
    for (const auto& [count, rounds] : {std::pair{1000, 101}, std::pair{10000, 31}, std::pair{100000, 9}}) {
        const std::string bytes = placesText(count);
        std::size_t decoded = 0;
        const auto figures = bench::alternate(
            rounds,
            [&] {
                return bench::secondsOf([&] {
                    auto places = peregra::decodeJsonArrayText<peregra::DBPlace>(bytes);
                    // A failed decode counts as 0, which can't equal count and so trips the check
                    // after the rounds. Each round overwrites the value, so that check sees the
                    // last one.
                    decoded = places.ok() ? places.value().size() : 0;
                });
            },
            [&] {
                return bench::secondsOf([&] {
                    auto json = nlohmann::json::parse(bytes);
                    benchmark::DoNotOptimize(json);
                });
            });
        if (decoded != static_cast<std::size_t>(count)) std::abort();
        bench::report("decode " + std::to_string(count) + " places / json::parse", figures);
        growth.emplace_back(count, figures.measuredSeconds);
    }
    bench::reportGrowth("decode", growth);
}

}  // namespace

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArrayOnly)->Unit(benchmark::kMillisecond);

// Ratios first; "--ratios-only" skips the single figures.
int main(int argc, char** argv) {
    decodingRatios();
    // Only the last argument is compared, so the flag has to come at the end.
    if (argc > 1 && std::strcmp(argv[argc - 1], "--ratios-only") == 0) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
