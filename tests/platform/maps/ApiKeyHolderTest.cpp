#include "platform/maps/ApiKeyHolder.h"

#include <gtest/gtest.h>

#include "platform/maps/MapServices.h"
#include "platform/maps/PlacesClient.h"

namespace peregra::platform::maps {
namespace {

// The map views and the place picker are given different keys: neither may see the other's.
TEST(ApiKeyHolderTest, EachServiceKeepsItsOwnKey) {
    MapServices::provideAPIKey("");
    PlacesClient::provideAPIKey("");
    EXPECT_FALSE(MapServices::hasAPIKey());

    MapServices::provideAPIKey("map-key");
    EXPECT_TRUE(MapServices::hasAPIKey());
    EXPECT_FALSE(PlacesClient::hasAPIKey());
    EXPECT_EQ(PlacesClient::apiKey(), "");

    PlacesClient::provideAPIKey("places-key");
    MapServices::provideAPIKey("newer-map-key");
    EXPECT_EQ(MapServices::apiKey(), "newer-map-key");
    EXPECT_EQ(PlacesClient::apiKey(), "places-key");
}

}  // namespace
}  // namespace peregra::platform::maps
