#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "model/JsonCodec.h"
#include "model/RouteLeg.h"
#include "platform/foundation/Result.h"

namespace peregra {

struct PlaceRoute;
struct CoordinateBounds;
struct DBRouteLogin;

// A route: its stops in order, the two preferences for the route server, the user's rating and,
// once drawn, the encoded walking path and its bounds (nullptr when absent), and the distance
// and time of each leg when the directions service gave them.
struct DBRoute : JsonTextCodec<DBRoute> {
    std::vector<std::shared_ptr<PlaceRoute>> route;
    std::optional<std::int64_t> ratingPriority;
    std::optional<std::int64_t> anglePriority;
    std::optional<double> rating;
    std::optional<std::string> polylinePoints;
    std::shared_ptr<CoordinateBounds> coordBounds;
    // Kept with the path in memory only: not a field of the route's JSON form, so nothing sent
    // to the route server changes.
    std::optional<std::vector<RouteLeg>> legs;

    using Fields =
        RecordFields<Field<"route", &DBRoute::route>, Field<"ratingPriority", &DBRoute::ratingPriority>,
                     Field<"anglePriority", &DBRoute::anglePriority>, Field<"rating", &DBRoute::rating>,
                     Field<"polylinePoints", &DBRoute::polylinePoints>,
                     NullableField<"coordBounds", &DBRoute::coordBounds>>;

    // The empty route: no stops, every optional field absent.
    DBRoute();
    DBRoute(std::vector<std::shared_ptr<PlaceRoute>> route, std::optional<std::int64_t> ratingPriority,
            std::optional<std::int64_t> anglePriority, std::optional<double> rating,
            std::optional<std::string> polylinePoints, std::shared_ptr<CoordinateBounds> coordBounds);

    // A new route with the same values (the six fields and the legs): the list of stops is
    // copied, the stop objects and the bounds object are shared.
    static std::shared_ptr<DBRoute> copyOf(const DBRoute& route);
    // Overwrites this route's six fields and its legs with those of `source`, sharing stops and
    // bounds as copyOf does; the object stays the same, so every holder sees the new content.
    void copyFrom(const DBRoute& source);
    // Makes this route the empty route.
    void clear();

    // Tells this object's change listener that the route changed in place: a stop added,
    // removed or moved, or a preference set. Code that changes the fields directly calls it
    // afterwards; copyFrom and clear call it themselves.
    void didChange() const;
    // The one listener of didChange (none to stop listening). It belongs to this object, not to
    // its value: copies and assignments neither take nor replace it, and JSON never sees it.
    void setChangeListener(std::function<void()> listener) { changeListener_.call = std::move(listener); }

    // A favourite route as the server returns it: stops from its places (a place with source
    // "trash" came from the map provider and becomes a "GooglePlace" stop; one without
    // coordinates is skipped), the rating of its summary, no preferences, path, bounds or legs.
    static std::shared_ptr<DBRoute> fromRouteLogin(const DBRouteLogin& login);

private:
    struct ChangeListener {
        ChangeListener() = default;
        ChangeListener(const ChangeListener&) noexcept {}
        ChangeListener& operator=(const ChangeListener&) noexcept { return *this; }
        std::function<void()> call;
    };
    ChangeListener changeListener_;
};

}  // namespace peregra
