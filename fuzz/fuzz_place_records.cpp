// The place records of the route server's answers and requests, and the stop made from them.
#include "FuzzSupport.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteRequest.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBUpdatePlace.h"
#include "model/PlaceRoute.h"

using namespace peregra;

// Takes the first byte as the choice of one of five record types and round-trips the rest as that
// type. The two records a stop can be made from are decoded a second time, since the round trip
// hands nothing back, and the stop's coordinates are read; no result is checked there, the calls
// only have to finish.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With five choices 'c' gives 99 - 97 = 2, the route response, and 'f' wraps round to 0.
    const std::size_t which = fuzz::selectorOf(data, size, 5);
    const auto text = fuzz::textOf(data, size).substr(size > 0 ? 1 : 0);
    fuzz::withJson(text, [which](const nlohmann::json& json) {
        switch (which) {
            case 0: {
                fuzz::decodeAndRoundTrip<DBPlace>(json);
                if (auto place = DBPlace::fromJson(json); place.ok()) {
                    if (auto stop = PlaceRoute::fromDBPlace(*place.value())) (void)stop->coordinatePair();
                }
                break;
            }
            case 1:
                fuzz::decodeAndRoundTrip<DBPlaceRouteRequest>(json);
                break;
            case 2: {
                fuzz::decodeAndRoundTrip<DBPlaceRouteResponse>(json);
                if (auto place = DBPlaceRouteResponse::fromJson(json); place.ok()) {
                    if (auto stop = PlaceRoute::fromRouteResponse(*place.value()))
                        (void)stop->coordinatePair();
                }
                break;
            }
            case 3:
                fuzz::decodeAndRoundTrip<DBUpdatePlace>(json);
                break;
            default:
                fuzz::decodeAndRoundTrip<PlaceRoute>(json);
                break;
        }
    });
    return 0;
}
