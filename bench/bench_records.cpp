// Decoding a page of 10,000 server places: JSON parsing alone against parsing plus the strict
// record decoding, to show what the decoding rules cost on top of the parser.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "model/DBPlace.h"
#include "model/Json.h"

namespace {

constexpr int kPlaces = 10000;

std::string placesText() {
    nlohmann::json places = nlohmann::json::array();
    for (int i = 0; i < kPlaces; ++i) {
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

void BM_ParseAndDecodeArray(benchmark::State& state) {
    for (auto _ : state) {
        auto json = nlohmann::json::parse(text());
        auto places = peregra::decodeArray<peregra::DBPlace>(json);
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
    const auto json = nlohmann::json::parse(text());
    for (auto _ : state) {
        auto places = peregra::decodeArray<peregra::DBPlace>(json);
        benchmark::DoNotOptimize(places);
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}

}  // namespace

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecodeArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArrayOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
