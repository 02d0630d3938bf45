// The route records: routes with their stops, stored routes, route updates, coordinates, bounds.
#include "FuzzSupport.h"
#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/DBRouteUpdate.h"

using namespace peregra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t which = fuzz::selectorOf(data, size, 6);
    const auto text = fuzz::textOf(data, size).substr(size > 0 ? 1 : 0);
    fuzz::withJson(text, [which](const nlohmann::json& json) {
        switch (which) {
            case 0:
                fuzz::decodeAndRoundTrip<DBRoute>(json);
                break;
            case 1:
                fuzz::decodeAndRoundTrip<DBRouteInfo>(json);
                break;
            case 2:
                fuzz::decodeAndRoundTrip<DBRouteLogin>(json);
                break;
            case 3:
                fuzz::decodeAndRoundTrip<DBRouteUpdate>(json);
                break;
            case 4:
                fuzz::decodeAndRoundTrip<CodableCoord>(json);
                break;
            default:
                fuzz::decodeAndRoundTrip<CoordinateBounds>(json);
                break;
        }
    });
    return 0;
}
