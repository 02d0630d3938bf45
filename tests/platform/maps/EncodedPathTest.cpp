#include "platform/maps/EncodedPath.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace peregra::platform::maps {
namespace {

// Vectors written once by two independent encoders of the format (they agreed on every case):
// the points given to them, the text they wrote and what their decoder read back.
nlohmann::json vectors() {
    std::ifstream in(std::string(PEREGRA_MAPS_FIXTURES) + "/encoded_path_vectors.json");
    return nlohmann::json::parse(in);
}

std::vector<Coordinate> coordinates(const nlohmann::json& pairs) {
    std::vector<Coordinate> path;
    for (const auto& pair : pairs) path.push_back({pair[0].get<double>(), pair[1].get<double>()});
    return path;
}

TEST(EncodedPathTest, AgreesWithAnIndependentCodecOnSharedVectors) {
    const nlohmann::json cases = vectors();
    ASSERT_GE(cases.size(), 8U);
    for (const auto& item : cases) {
        SCOPED_TRACE(item["name"].get<std::string>());
        const std::string encoded = item["encoded"];
        EXPECT_EQ(EncodedPath::encode(coordinates(item["points"])), encoded);

        const auto decoded = EncodedPath::decode(encoded);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        const std::vector<Coordinate> expected = coordinates(item["decoded"]);
        ASSERT_EQ(decoded->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(decoded.value()[i].latitude, expected[i].latitude, 1e-9) << i;
            EXPECT_NEAR(decoded.value()[i].longitude, expected[i].longitude, 1e-9) << i;
        }
        EXPECT_EQ(EncodedPath::encode(decoded.value()), encoded);
    }
}

TEST(EncodedPathTest, MalformedTextFailsClearly) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"", "empty text"},
        // ' ' (32) and DEL (127) sit just outside the alphabet; a byte above 127 too.
        {"_p~iF ~ps|U", "character outside '?' to '~' at character 6"},
        {"_p~iF\x7f", "character outside '?' to '~' at character 6"},
        {"_p~iF~ps|\xc3\xa9", "character outside '?' to '~' at character 10"},
        {"_p~iF>ps|U", "character outside '?' to '~' at character 6"},
        // A continuation chunk as the last character.
        {"_p~iF~ps|", "value cut off at the end at character 6"},
        {"_", "value cut off at the end at character 1"},
        // One value alone, and three values.
        {"_p~iF", "latitude without a longitude at character 5"},
        {"??_p~iF", "latitude without a longitude at character 7"},
        // Eight chunks, and seven whose bits pass 32.
        {"~~~~~~~?", "value longer than 32 bits at character 1"},
        {"~~~~~~_??", "value longer than 32 bits at character 1"},
        // Seven chunks whose last carries a 33rd bit, with a longitude after it.
        {"~~~~~~C?", "value longer than 32 bits at character 1"},
        // Thirteen chunks reach the sign bit of 64; added to a latitude of -1 unit they would
        // overflow before the length is judged (found by fuzzing, caught by the sanitizer build).
        {"@?~~~~~~~~~~~~~??", "value longer than 32 bits at character 3"},
        // Errors after a sound first coordinate name their own place.
        {"_p~iF~ps|U~~~~~~~??", "value longer than 32 bits at character 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = EncodedPath::decode(c.text);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error(), "encoded path: " + c.problem);
    }
}

TEST(EncodedPathTest, ReadsTheWidestValueAndTheSmallestSteps) {
    // All 32 bits set in seven chunks is the most negative value; '@' (zig-zag 1) is -1 unit and
    // 'A' (zig-zag 2) is +1: the sign rule at its edges.
    const std::string widest = std::string("~~~~~~") + static_cast<char>(63 + 3) + "?";
    const auto decoded = EncodedPath::decode(widest);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(decoded->size(), 1U);
    EXPECT_DOUBLE_EQ(decoded.value()[0].latitude, -2147483648.0 / 1e5);
    EXPECT_DOUBLE_EQ(decoded.value()[0].longitude, 0.0);

    const auto minusOne = EncodedPath::decode("@A");
    ASSERT_TRUE(minusOne.ok());
    EXPECT_DOUBLE_EQ(minusOne.value()[0].latitude, -0.00001);
    EXPECT_DOUBLE_EQ(minusOne.value()[0].longitude, 0.00001);
}

}  // namespace
}  // namespace peregra::platform::maps
