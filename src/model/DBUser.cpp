/*
 * Turns the profile endpoint's answer into the app's shared user record, and instantiates that
 * record's JSON codec. Fields with the same key and type are copied, while places and routes are
 * converted one by one.
 */
#include "model/DBUser.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/DBUserLogin.h"
#include "model/JsonCodecDefinitions.h"
#include "model/PlaceRoute.h"

namespace peregra {

template struct JsonCodec<DBUser>;
template struct JsonTextCodec<DBUser>;

std::shared_ptr<DBUser> DBUser::fromUserLogin(const DBUserLogin& login) {
    auto user = std::make_shared<DBUser>();
    // The texts; places and routes are lists of other records and are converted below.
    copyFieldsNamedAlike(login, *user);
    for (const auto& place : login.places) {
        if (!place) continue;
        // fromDBPlace gives nullptr for a place without coordinates, so the list may end up
        // shorter than the login's.
        if (auto stop = PlaceRoute::fromDBPlace(*place)) user->places.push_back(std::move(stop));
    }
    for (const auto& route : login.routes) {
        if (route) user->routes.push_back(DBRoute::fromRouteLogin(*route));
    }
    return user;
}

}  // namespace peregra
