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

// A place in a route answer or a tag or title search. Only `coordinates` is required.
struct DBPlaceRouteResponse {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> address;
    std::string coordinates;
    std::optional<std::string> source;
    std::optional<std::string> tags;
    std::optional<std::string> englishTags;
    std::optional<std::string> description;
    std::optional<std::string> contacts;
    std::optional<double> rating;
    std::optional<std::string> limitations;
    std::optional<std::string> dateTime;
    std::optional<std::vector<std::string>> feedbacks;
    std::optional<std::string> pictureLink;

    using Fields = RecordFields<
        Field<"id", &DBPlaceRouteResponse::id>, Field<"title", &DBPlaceRouteResponse::title>,
        Field<"address", &DBPlaceRouteResponse::address>,
        Field<"coordinates", &DBPlaceRouteResponse::coordinates>,
        Field<"source", &DBPlaceRouteResponse::source>, Field<"tags", &DBPlaceRouteResponse::tags>,
        Field<"englishTags", &DBPlaceRouteResponse::englishTags>,
        Field<"description", &DBPlaceRouteResponse::description>,
        Field<"contacts", &DBPlaceRouteResponse::contacts>, Field<"rating", &DBPlaceRouteResponse::rating>,
        Field<"limitations", &DBPlaceRouteResponse::limitations>,
        Field<"dateTime", &DBPlaceRouteResponse::dateTime>,
        Field<"feedbacks", &DBPlaceRouteResponse::feedbacks>,
        Field<"pictureLink", &DBPlaceRouteResponse::pictureLink>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<DBPlaceRouteResponse>> fromJson(
        const nlohmann::json& json, std::string_view path = {});
};

}  // namespace peregra
