#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/PlaceRoute.h"
#include "support/AwaitCompletion.h"
#include "support/StubHttpServer.h"

namespace peregra::test {

// The one request the stub received, failing the test when there is not exactly one.
inline std::optional<StubRequest> onlyRequest(const StubHttpServer& server) {
    const auto requests = server.requests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.size() != 1) return std::nullopt;
    return requests[0];
}

// The body as JSON, or a discarded value when it is not JSON.
inline nlohmann::json bodyJson(const StubRequest& request) {
    return nlohmann::json::parse(request.body, nullptr, false);
}

inline std::shared_ptr<PlaceRoute> stop(std::string type, std::string id, std::string trueType,
                                        std::string trueID) {
    auto place = std::make_shared<PlaceRoute>();
    place->type = std::move(type);
    place->id = std::move(id);
    place->trueType = std::move(trueType);
    place->trueID = std::move(trueID);
    return place;
}

// A place of the route server, a tag and a place from the place picker.
inline std::shared_ptr<PlaceRoute> serverPlace() {
    auto place = stop("unknown", "55.7539 37.6208", "PlaceModel", "place-17");
    place->title = "Red Square";
    place->coordinates = "55.7539 37.6208";
    place->rating = 4.5;
    return place;
}
inline std::shared_ptr<PlaceRoute> tagStop() { return stop("category", "sights", "Tag", "None"); }
inline std::shared_ptr<PlaceRoute> pickedPlace() {
    auto place = stop("unknown", "55.75 37.62", "GooglePlace", "ChIJ-picked");
    place->coordinates = "55.75 37.62";
    place->title = "Café";
    return place;
}

}  // namespace peregra::test
