#include "model/DBPlaceRouteResponse.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBPlaceRouteResponse::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "id", id);
    setOptional(json, "title", title);
    setOptional(json, "address", address);
    json["coordinates"] = coordinates;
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
    return json;
}

Result<std::shared_ptr<DBPlaceRouteResponse>> DBPlaceRouteResponse::fromJson(const nlohmann::json& json,
                                                                             std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto place = std::make_shared<DBPlaceRouteResponse>();
    place->id = reader.optionalString("id");
    place->title = reader.optionalString("title");
    place->address = reader.optionalString("address");
    place->coordinates = reader.requiredString("coordinates");
    place->source = reader.optionalString("source");
    place->tags = reader.optionalString("tags");
    place->englishTags = reader.optionalString("englishTags");
    place->description = reader.optionalString("description");
    place->contacts = reader.optionalString("contacts");
    place->rating = reader.optionalDouble("rating");
    place->limitations = reader.optionalString("limitations");
    place->dateTime = reader.optionalString("dateTime");
    place->feedbacks = reader.optionalStringList("feedbacks");
    place->pictureLink = reader.optionalString("pictureLink");
    if (!reader.ok()) return reader.failure();
    return place;
}

}  // namespace peregra
