#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace peregra::platform::objectstore {
class ManagedObject;
}

namespace peregra {

struct DBRoute;

// The route a user was composing, kept between runs: a typed view of a "RouteDraftModel" object
// of the store. `userName` says whose it is; `route` holds the stops in order, each with its full
// record, and the two priorities, as JSON text that names the user again.
class RouteDraftModel {
public:
    static constexpr const char* entityName = "RouteDraftModel";
    struct Key {
        static constexpr const char* userName = "userName";
        static constexpr const char* route = "route";
    };

    // `object` must be a non-null object of the entity "RouteDraftModel".
    explicit RouteDraftModel(std::shared_ptr<platform::objectstore::ManagedObject> object);

    const std::shared_ptr<platform::objectstore::ManagedObject>& object() const { return object_; }

    std::optional<std::string> userName() const;
    std::optional<std::string> route() const;
    void setUserName(std::optional<std::string> value);
    void setRoute(std::optional<std::string> value);

    // The text kept for `userName`'s route: its stops and priorities; the rating, the path and
    // the bounds of a drawn route are not kept. Stops that are null are left out.
    static std::string encode(const std::string& userName, const DBRoute& route);
    // The route back from `text`: its stops and priorities. Fails, saying why, when the text is
    // damaged (not such a route, or a stop of no known kind) or names another user than
    // `userName`.
    static platform::foundation::Result<std::shared_ptr<DBRoute>> decode(std::string_view text,
                                                                         const std::string& userName);

private:
    std::shared_ptr<platform::objectstore::ManagedObject> object_;
};

}  // namespace peregra
