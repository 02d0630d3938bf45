#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "geo/LatLng.h"
#include "geo/Polyline.h"

namespace peregra::geo {
namespace {

TEST(PolylineTest, EncodesTheFormatsPublishedExample) {
    // The example of the format's description: three points, each difference below and above
    // zero and of several chunks.
    EXPECT_EQ(encodePolyline({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}),
              "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    EXPECT_EQ(encodePolyline({}), "");
    // Rounded to 1e-5, so a point that moves less than that repeats as zero differences.
    EXPECT_EQ(encodePolyline({{0, 0}, {0.000001, -0.000001}}), "????");
}

TEST(PolylineTest, DecodesWhatItEncodesToFiveDecimals) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lng(-179.9, 179.9), step(-0.01, 0.01);
    for (int round = 0; round < 50; ++round) {
        std::vector<LatLng> points{{lat(random), lng(random)}};
        for (int i = 0; i < 30; ++i) {
            // Far jumps and near steps, as a walking path and a route across the globe have.
            points.push_back(i % 7 == 0
                                 ? LatLng{lat(random), lng(random)}
                                 : LatLng{std::clamp(points.back().lat + step(random), -90.0, 90.0),
                                          std::clamp(points.back().lng + step(random), -180.0, 180.0)});
        }
        const auto decoded = decodePolyline(encodePolyline(points));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR((*decoded)[i].lat, points[i].lat, 0.5e-5 + 1e-9);
            EXPECT_NEAR((*decoded)[i].lng, points[i].lng, 0.5e-5 + 1e-9);
        }
    }
}

TEST(PolylineTest, RefusesTextCutShortOrOutsideTheAlphabet) {
    const std::string whole = "_p~iF~ps|U_ulLnnqC";
    for (const std::string& bad :
         {whole.substr(0, whole.size() - 1), std::string("_p~iF"), std::string("_p~iF~ps|U \x7f"),
          std::string("_p~iF~ps|U!"), std::string("~~~~~~~~~~~~~~~~~~~~")}) {
        EXPECT_FALSE(decodePolyline(bad)) << bad;
    }
    EXPECT_TRUE(decodePolyline(whole));
}

TEST(LatLngTest, ReadsPositionsInBothTextForms) {
    struct Case {
        const char* text;
        bool comma;
        std::optional<LatLng> expected;
    };
    const Case cases[] = {
        {"43.7384,7.4246", true, LatLng{43.7384, 7.4246}},
        {" 43.7384 , 7.4246 ", true, LatLng{43.7384, 7.4246}},
        {"-33.5,+151.25", true, LatLng{-33.5, 151.25}},
        {"43.7384", true, std::nullopt},
        {"43.7384,", true, std::nullopt},
        {"43.7384,7.4246,1", true, std::nullopt},
        {"north,east", true, std::nullopt},
        {"nan,7", true, std::nullopt},
        {"91,0", true, std::nullopt},
        {"0,180.5", true, std::nullopt},
        {"43.7384 7.4246", false, LatLng{43.7384, 7.4246}},
        {"43.7384   7.4246", false, LatLng{43.7384, 7.4246}},
        {"43.7384", false, std::nullopt},
        {"43.7384 7.4246 12", false, std::nullopt},
        {"43.7384,7.4246", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = c.comma ? parseCommaPosition(c.text) : parseCoordinatesText(c.text);
        EXPECT_EQ(read, c.expected) << c.text;
    }
}

TEST(LatLngTest, MeasuresGreatCircleDistanceAndBearing) {
    // One degree of latitude on the mean sphere.
    EXPECT_NEAR(straightLineMetres({43, 7}, {44, 7}), 111195.1, 0.5);
    // A degree of longitude shrinks with the cosine of the latitude.
    EXPECT_NEAR(straightLineMetres({60, 7}, {60, 8}), 111195.1 * 0.5, 300);
    EXPECT_NEAR(bearingRadians({43, 7}, {44, 7}), 0, 1e-9);
    EXPECT_NEAR(bearingRadians({0, 7}, {0, 8}), M_PI / 2, 1e-9);
    EXPECT_NEAR(std::abs(bearingRadians({43, 7}, {42, 7})), M_PI, 1e-9);
}

}  // namespace
}  // namespace peregra::geo
