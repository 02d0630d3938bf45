#include "model/PlaceRoute.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/CoordinateText.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/Json.h"
#include "model/PlaceTypes.h"
#include "platform/foundation/JsonReader.h"
#include "platform/maps/PickedPlace.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

namespace {

constexpr const char* kPlaceKind = "unknown";

// The whole piece as a finite decimal number, or nothing ("12abc", "nan" and "" are not).
std::optional<double> decimalNumber(std::string_view piece) {
    // from_chars takes a leading minus but not a plus, which a decimal number may carry.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (result.ec != std::errc{} || result.ptr != piece.data() + piece.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

nlohmann::json PlaceRoute::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    json["type"] = type;
    json["id"] = id;
    setOptional(json, "title", title);
    setOptional(json, "address", address);
    setOptional(json, "coordinates", coordinates);
    setOptional(json, "source", source);
    setOptional(json, "tags", tags);
    setOptional(json, "englishTags", englishTags);
    setOptional(json, "description", description);
    setOptional(json, "contacts", contacts);
    setOptional(json, "rating", rating);
    setOptional(json, "limitations", limitations);
    setOptional(json, "dateTime", dateTime);
    setOptional(json, "feedbacks", feedbacks);
    setOptional(json, "pictureLink", pictureLink);
    json["trueType"] = trueType;
    json["trueID"] = trueID;
    return json;
}

Result<std::shared_ptr<PlaceRoute>> PlaceRoute::fromJson(const nlohmann::json& json, std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = reader.requiredString("type");
    stop->id = reader.requiredString("id");
    stop->title = reader.optionalString("title");
    stop->address = reader.optionalString("address");
    stop->coordinates = reader.optionalString("coordinates");
    stop->source = reader.optionalString("source");
    stop->tags = reader.optionalString("tags");
    stop->englishTags = reader.optionalString("englishTags");
    stop->description = reader.optionalString("description");
    stop->contacts = reader.optionalString("contacts");
    stop->rating = reader.optionalDouble("rating");
    stop->limitations = reader.optionalString("limitations");
    stop->dateTime = reader.optionalString("dateTime");
    stop->feedbacks = reader.optionalStringList("feedbacks");
    stop->pictureLink = reader.optionalString("pictureLink");
    stop->trueType = reader.requiredString("trueType");
    stop->trueID = reader.requiredString("trueID");
    if (!reader.ok()) return reader.failure();
    return stop;
}

std::shared_ptr<PlaceRoute> PlaceRoute::fromPickedPlace(const platform::maps::PickedPlace& place) {
    auto stop = std::make_shared<PlaceRoute>();
    const std::string position = coordinateText(place.coordinate.latitude, place.coordinate.longitude);
    stop->type = kPlaceKind;
    stop->id = position;
    stop->title = place.name;
    stop->address = place.formattedAddress;
    stop->coordinates = position;
    stop->contacts = place.phoneNumber;
    stop->rating = static_cast<double>(place.rating);
    stop->trueType = toText(PlaceTypes::GooglePlace);
    stop->trueID = place.placeID;
    return stop;
}

namespace {

// A server place becomes a place stop the same way whether it came as a `DBPlace` or in a route
// or search answer: the two records name their fields alike.
template <class ServerPlace>
std::shared_ptr<PlaceRoute> serverPlaceStop(const ServerPlace& place, const std::string& coordinates) {
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = kPlaceKind;
    stop->id = coordinates;
    stop->title = place.title;
    stop->address = place.address;
    stop->coordinates = coordinates;
    stop->source = place.source;
    stop->tags = place.tags;
    stop->englishTags = place.englishTags;
    stop->description = place.description;
    stop->contacts = place.contacts;
    stop->rating = place.rating;
    stop->limitations = place.limitations;
    stop->dateTime = place.dateTime;
    stop->feedbacks = place.feedbacks;
    stop->pictureLink = place.pictureLink;
    stop->trueType = toText(PlaceTypes::PlaceModel);
    stop->trueID = place.id.value_or(coordinates);
    return stop;
}

}  // namespace

std::shared_ptr<PlaceRoute> PlaceRoute::fromDBPlace(const DBPlace& place) {
    // Without a position the server cannot place the stop: the item is skipped.
    if (!place.coordinates) return nullptr;
    return serverPlaceStop(place, *place.coordinates);
}

std::shared_ptr<PlaceRoute> PlaceRoute::fromRouteResponse(const DBPlaceRouteResponse& place) {
    return serverPlaceStop(place, place.coordinates);
}

std::optional<std::pair<double, double>> PlaceRoute::coordinatePair() const {
    if (!coordinates) return std::nullopt;
    std::string_view text = *coordinates;
    std::optional<double> numbers[2];
    std::size_t found = 0;
    while (found < 2) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        numbers[found] = decimalNumber(text.substr(0, end));
        if (!numbers[found]) return std::nullopt;
        ++found;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    if (found < 2) return std::nullopt;
    return std::pair{*numbers[0], *numbers[1]};
}

}  // namespace peregra
