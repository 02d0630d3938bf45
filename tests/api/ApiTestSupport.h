#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "model/PlaceRoute.h"
#include "platform/net/HttpClient.h"
#include "support/AwaitCompletion.h"
#include "support/RecordBuilders.h"
#include "support/StubHttpServer.h"

namespace peregra::test {

// The client every call goes through, and a server's address as the settings carry it.
inline platform::net::HttpClient& client() { return platform::net::HttpClient::shared(); }
inline QUrl address(const std::string& base) { return QUrl(QString::fromStdString(base), QUrl::StrictMode); }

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

// A place of the route server, a tag and a place from the place picker.
inline std::shared_ptr<PlaceRoute> serverPlace() {
    auto place = placeStop("Red Square", PlaceTypes::PlaceModel, "55.7539 37.6208", "place-17");
    place->rating = 4.5;
    return place;
}
inline std::shared_ptr<PlaceRoute> pickedPlace() {
    return placeStop("Café", PlaceTypes::GooglePlace, "55.75 37.62", "ChIJ-picked");
}

}  // namespace peregra::test
