#include "model/PlaceRoute.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/CoordinateText.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/Json.h"
#include "model/PlaceTypes.h"
#include "platform/maps/PickedPlace.h"

namespace peregra {

using platform::foundation::Result;

namespace {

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

nlohmann::json PlaceRoute::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<PlaceRoute>> PlaceRoute::fromJson(const nlohmann::json& json, std::string_view path) {
    return decodeFields<PlaceRoute>(json, path);
}

std::shared_ptr<PlaceRoute> PlaceRoute::fromPickedPlace(const platform::maps::PickedPlace& place) {
    auto stop = std::make_shared<PlaceRoute>();
    const std::string position = coordinateText(place.coordinate.latitude, place.coordinate.longitude);
    stop->type = kPlaceStopKind;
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
// or search answer: the fields the records name alike are copied, the stop's identities set.
template <class ServerPlace>
std::shared_ptr<PlaceRoute> serverPlaceStop(const ServerPlace& place, const std::string& coordinates) {
    auto stop = std::make_shared<PlaceRoute>();
    copyFieldsNamedAlike(place, *stop);
    stop->type = kPlaceStopKind;
    stop->id = coordinates;
    stop->coordinates = coordinates;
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
