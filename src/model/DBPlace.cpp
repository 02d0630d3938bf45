#include "model/DBPlace.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBPlace::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "id", id);
    setOptional(json, "title", title);
    setOptional(json, "coordinates", coordinates);
    setOptional(json, "address", address);
    setOptional(json, "description", description);
    setOptional(json, "contacts", contacts);
    setOptional(json, "englishTags", englishTags);
    setOptional(json, "tags", tags);
    setOptional(json, "feedbacks", feedbacks);
    setOptional(json, "limitations", limitations);
    setOptional(json, "rating", rating);
    setOptional(json, "pictureLink", pictureLink);
    setOptional(json, "source", source);
    setOptional(json, "dateTime", dateTime);
    return json;
}

Result<std::shared_ptr<DBPlace>> DBPlace::fromJson(const nlohmann::json& json, std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto place = std::make_shared<DBPlace>();
    place->id = reader.optionalString("id");
    place->title = reader.optionalString("title");
    place->coordinates = reader.optionalString("coordinates");
    place->address = reader.optionalString("address");
    place->description = reader.optionalString("description");
    place->contacts = reader.optionalString("contacts");
    place->englishTags = reader.optionalString("englishTags");
    place->tags = reader.optionalString("tags");
    place->feedbacks = reader.optionalStringList("feedbacks");
    place->limitations = reader.optionalString("limitations");
    place->rating = reader.optionalDouble("rating");
    place->pictureLink = reader.optionalString("pictureLink");
    place->source = reader.optionalString("source");
    place->dateTime = reader.optionalString("dateTime");
    if (!reader.ok()) return reader.failure();
    return place;
}

std::shared_ptr<DBPlace> DBPlace::fromPlaceRoute(const PlaceRoute& stop) {
    auto place = std::make_shared<DBPlace>();
    place->id = stop.trueID;
    place->title = stop.title;
    place->coordinates = stop.coordinates;
    place->address = stop.address;
    place->description = stop.description;
    place->contacts = stop.contacts;
    place->englishTags = stop.englishTags;
    place->tags = stop.tags;
    place->feedbacks = stop.feedbacks;
    place->limitations = stop.limitations;
    place->rating = stop.rating;
    place->pictureLink = stop.pictureLink;
    place->source = stop.source;
    place->dateTime = stop.dateTime;
    return place;
}

}  // namespace peregra
