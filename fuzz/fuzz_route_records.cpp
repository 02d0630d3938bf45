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
    return fuzz::roundTripOneOf<DBRoute, DBRouteInfo, DBRouteLogin, DBRouteUpdate, CodableCoord,
                                CoordinateBounds>(data, size);
}
