#pragma once

#include <memory>

namespace peregra {

struct DBRoute;
struct DBUser;
struct PlaceRoute;
enum class PlaceUpdate;

// What the map and place description screens ask of the profile tab's root screen, which owns
// the signed-in user, so that they do not depend on the account screens.
class ProfileScreen {
public:
    virtual ~ProfileScreen() = default;

    // The signed-in user; the callers read and change its places and routes themselves.
    virtual std::shared_ptr<DBUser> user() const = 0;
    // Sends `route` to the server as a favourite route; a failure shows its alert.
    virtual void addFavoriteRoute(const std::shared_ptr<DBRoute>& route) = 0;
    // Adds `place` to or removes it from the favourite places on the server.
    virtual void updateFavoritePlace(const std::shared_ptr<PlaceRoute>& place, PlaceUpdate update) = 0;
};

}  // namespace peregra
