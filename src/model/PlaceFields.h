#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Fields.h"

namespace peregra {

// What every shape of a place carries alike: the route server's place (`DBPlace`), a place of a
// route or search answer (`DBPlaceRouteResponse`) and a stop (`PlaceRoute`). Each shape adds its
// own identities and its position, whose presence differs between them.
struct PlaceFields {
    std::optional<std::string> title;
    std::optional<std::string> address;
    // In stored favourite routes the server marks places from the map provider with "trash".
    std::optional<std::string> source;
    // Tag names in Russian.
    std::optional<std::string> tags;
    std::optional<std::string> englishTags;
    std::optional<std::string> description;
    std::optional<std::string> contacts;
    // Absent when the place has none, whatever the source wrote for that.
    std::optional<double> rating;
    std::optional<std::string> limitations;
    std::optional<std::string> dateTime;
    std::optional<std::vector<std::string>> feedbacks;
    // A picture address, or for a tag stop the name of an image asset.
    std::optional<std::string> pictureLink;

    // Split where the shapes' own fields fall between them, so that each shape keeps its order.
    using Leading =
        RecordFields<Field<"title", &PlaceFields::title>, Field<"address", &PlaceFields::address>>;
    using Trailing = RecordFields<
        Field<"source", &PlaceFields::source>, Field<"tags", &PlaceFields::tags>,
        Field<"englishTags", &PlaceFields::englishTags>, Field<"description", &PlaceFields::description>,
        Field<"contacts", &PlaceFields::contacts>, Field<"rating", &PlaceFields::rating>,
        Field<"limitations", &PlaceFields::limitations>, Field<"dateTime", &PlaceFields::dateTime>,
        Field<"feedbacks", &PlaceFields::feedbacks>, Field<"pictureLink", &PlaceFields::pictureLink>>;
};

}  // namespace peregra
