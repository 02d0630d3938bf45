#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "platform/foundation/Result.h"

namespace peregra {

struct PlaceRoute;

// A place as the route server stores it. Every field is optional.
struct DBPlace {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> coordinates;
    std::optional<std::string> address;
    std::optional<std::string> description;
    std::optional<std::string> contacts;
    std::optional<std::string> englishTags;
    std::optional<std::string> tags;
    std::optional<std::vector<std::string>> feedbacks;
    std::optional<std::string> limitations;
    std::optional<double> rating;
    std::optional<std::string> pictureLink;
    // In stored favourite routes the server marks places from the map provider with "trash".
    std::optional<std::string> source;
    std::optional<std::string> dateTime;

    using Fields =
        RecordFields<Field<"id", &DBPlace::id>, Field<"title", &DBPlace::title>,
                     Field<"coordinates", &DBPlace::coordinates>, Field<"address", &DBPlace::address>,
                     Field<"description", &DBPlace::description>, Field<"contacts", &DBPlace::contacts>,
                     Field<"englishTags", &DBPlace::englishTags>, Field<"tags", &DBPlace::tags>,
                     Field<"feedbacks", &DBPlace::feedbacks>, Field<"limitations", &DBPlace::limitations>,
                     Field<"rating", &DBPlace::rating>, Field<"pictureLink", &DBPlace::pictureLink>,
                     Field<"source", &DBPlace::source>, Field<"dateTime", &DBPlace::dateTime>>;

    nlohmann::json toJson() const;
    // `path` names the value in error messages; empty at the top level.
    static platform::foundation::Result<std::shared_ptr<DBPlace>> fromJson(const nlohmann::json& json,
                                                                           std::string_view path = {});

    // The server form of a stop: id = the stop's trueID; type, id and trueType are dropped.
    static std::shared_ptr<DBPlace> fromPlaceRoute(const PlaceRoute& stop);
};

}  // namespace peregra
