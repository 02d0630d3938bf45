/*
 * Keeps the route a user is composing as one JSON text and reads it back. The accessors move that
 * text in and out of the store object uninterpreted; encode and decode are static and touch no
 * object, so the caller connects the two. decode undoes encode, but checks the text step by step
 * and reports the first problem as a failed Result.
 */
#include "store/RouteDraftModel.h"

#include <nlohmann/json.hpp>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/JsonReader.h"
#include "platform/objectstore/ManagedObject.h"

namespace peregra {

using platform::foundation::Result;

namespace {
// The members of the kept text: whose route it is, and the route itself.
constexpr const char* kOwnerMember = "userName";
constexpr const char* kRouteMember = "route";
}  // namespace

RouteDraftModel::RouteDraftModel(std::shared_ptr<platform::objectstore::ManagedObject> object)
    : object_(std::move(object)) {}

std::optional<std::string> RouteDraftModel::userName() const { return object_->text(Key::userName); }
std::optional<std::string> RouteDraftModel::route() const { return object_->text(Key::route); }

void RouteDraftModel::setUserName(std::optional<std::string> value) {
    object_->setText(Key::userName, std::move(value));
}
void RouteDraftModel::setRoute(std::optional<std::string> value) {
    object_->setText(Key::route, std::move(value));
}

std::string RouteDraftModel::encode(const std::string& userName, const DBRoute& route) {
    // A fresh route carries over just the stops and priorities, so `route` stays unchanged and its
    // other fields do not reach the text. The stops are shared, not copied.
    DBRoute kept;
    for (const auto& stop : route.route) {
        if (stop) kept.route.push_back(stop);
    }
    kept.ratingPriority = route.ratingPriority;
    kept.anglePriority = route.anglePriority;
    // The nested braces form a JSON object because each inner pair starts with a string. dump()
    // throws when a text is not valid UTF-8.
    return nlohmann::json{{kOwnerMember, userName}, {kRouteMember, kept.toJson()}}.dump();
}

Result<std::shared_ptr<DBRoute>> RouteDraftModel::decode(std::string_view text, const std::string& userName) {
    using Outcome = Result<std::shared_ptr<DBRoute>>;
    auto parsed = platform::foundation::parseJsonText(text);
    if (!parsed.ok()) return Outcome::failure("damaged: " + parsed.error());
    const nlohmann::json& value = parsed.value();
    if (!value.is_object()) return Outcome::failure("damaged: expected an object");
    const auto owner = value.find(kOwnerMember);
    if (owner == value.end() || !owner->is_string()) return Outcome::failure("damaged: userName: missing");
    // Checked before the route is read, so another user's entry is reported as such even if its
    // route is damaged.
    if (owner->get<std::string>() != userName) return Outcome::failure("it belongs to another user");
    const auto stored = value.find(kRouteMember);
    if (stored == value.end()) return Outcome::failure("damaged: route: missing");
    auto route = DBRoute::fromJson(*stored, kRouteMember);
    if (!route.ok()) return Outcome::failure("damaged: " + route.error());
    auto kept = std::make_shared<DBRoute>();
    // One stop without a known kind rejects the whole route instead of being dropped, which would
    // silently shorten it. The message gives the zero-based position: the second stop is
    // "route.route[1]".
    for (std::size_t i = 0; i < route.value()->route.size(); ++i) {
        const auto& stop = route.value()->route[i];
        if (!stop || !stop->placeType()) {
            return Outcome::failure("damaged: route.route[" + std::to_string(i) + "]: no known kind of stop");
        }
        kept->route.push_back(stop);
    }
    kept->ratingPriority = route.value()->ratingPriority;
    kept->anglePriority = route.value()->anglePriority;
    return kept;
}

}  // namespace peregra
