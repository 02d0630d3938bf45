/*
 * Checks how a latitude and longitude become one text and how such a text is read back as two
 * numbers. coordinateText is run over a table of number pairs and PlaceCoordinates::fromText over
 * a table of well-formed and odd texts, where nothing is the answer for a text without two usable
 * numbers. The last test joins the two directions and needs the very same doubles back. The
 * written text also serves as the id of a stop, so a change of format would change those keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "model/CoordinateText.h"
#include "model/PlaceCoordinates.h"

namespace {

using peregra::coordinateText;
using peregra::PlaceCoordinates;

TEST(CoordinateTextTest, WritesEachNumberShortAndPlain) {
    struct Case {
        double latitude;
        double longitude;
        const char* text;
    };
    // Numbers are cut to 15 significant digits: 0.1 + 0.2 is 0.30000000000000004 and comes out as
    // 0.3, and 999999999999999.9 rounds up to 1e+15. Exponents appear from 1e15 upwards and for
    // 1e-05, while 0.0001 stays plain. Negative zero loses its sign.
    const Case cases[] = {
        {55.75, 37.62, "55.75 37.62"},
        {55.7539, 37.6208, "55.7539 37.6208"},
        {55, 37, "55.0 37.0"},
        {0, 180, "0.0 180.0"},
        {-0.0, -0.0, "0.0 0.0"},
        {-33.8688, -151.2093, "-33.8688 -151.2093"},
        {-90, -180, "-90.0 -180.0"},
        {1e-05, 0.0001, "1e-05 0.0001"},
        {-1e-05, -0.00012, "-1e-05 -0.00012"},
        {0.1 + 0.2, 1.0 / 3.0, "0.3 0.333333333333333"},
        {55.123456789012345, -37.987654321098765, "55.1234567890123 -37.9876543210988"},
        {123456789012345.0, 1e15, "123456789012345.0 1e+15"},
        {999999999999999.9, 1234567, "1e+15 1234567.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(coordinateText(c.latitude, c.longitude), c.text);
    }
}

TEST(CoordinateTextTest, CoordinatePairReadsTheFirstTwoNumbersOrNothing) {
    using Pair = std::optional<std::pair<double, double>>;
    struct Case {
        std::optional<std::string> coordinates;
        Pair expected;
    };
    // Spaces alone separate numbers, in any amount, so a tab or comma spoils the text. Each of the
    // first two pieces must be a number to its end; what follows them is ignored. Values that
    // aren't finite, such as nan, inf or the overflowing 1e400, give nothing.
    const Case cases[] = {
        {"55.75 37.62", std::pair{55.75, 37.62}},
        {"55.75  37.62", std::pair{55.75, 37.62}},
        {"   55.75 37.62   ", std::pair{55.75, 37.62}},
        {"55.75 37.62 120 extra", std::pair{55.75, 37.62}},
        {"-33.8688 +151.2093", std::pair{-33.8688, 151.2093}},
        {"1e-05 55.0", std::pair{1e-05, 55.0}},
        {"55 37", std::pair{55.0, 37.0}},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"    ", std::nullopt},
        {"55.75", std::nullopt},
        {"55.75 ", std::nullopt},
        {"55.75 abc", std::nullopt},
        {"12abc 37.62", std::nullopt},
        {"55.75 37.62x", std::nullopt},
        {"55,75 37,62", std::nullopt},
        {"55.75,37.62", std::nullopt},
        {"55.75\t37.62", std::nullopt},
        {"nan 37.62", std::nullopt},
        {"55.75 inf", std::nullopt},
        {"1e400 37.62", std::nullopt},
        {"+-55 37", std::nullopt},
        {"0x1p3 37", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinates.value_or("<absent>"));
        const auto read = c.coordinates ? PlaceCoordinates::fromText(*c.coordinates) : std::nullopt;
        EXPECT_EQ(read ? Pair(std::pair(read->latitude(), read->longitude())) : std::nullopt, c.expected);
    }
}

TEST(CoordinateTextTest, WrittenTextReadsBackAsTheSamePosition) {
    // Each value has fewer than 15 significant digits, so its text loses nothing. A value like 0.1
    // + 0.2 would come back as 0.3 and fail the exact comparison below.
    const std::pair<double, double> positions[] = {
        {55.75, 37.62}, {-33.8688, -151.2093}, {1e-05, -0.5}, {89.9999999, 179.1}};
    for (const auto& [latitude, longitude] : positions) {
        const std::string text = coordinateText(latitude, longitude);
        SCOPED_TRACE(text);
        const auto read = PlaceCoordinates::fromText(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(std::pair(read->latitude(), read->longitude()), std::pair(latitude, longitude));
    }
}

}  // namespace
