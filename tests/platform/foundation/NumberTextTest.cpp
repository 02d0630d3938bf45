/*
 * Checks that fixedText() writes a number with a given count of decimals just as printf does in
 * the C locale, even when the process locale uses a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/foundation/NumberText.h"

using peregra::platform::foundation::fixedText;

TEST(NumberText, WritesFixedDecimalsAsTheCLocaleWould) {
    // 9.96 carries over into a new digit and gives 10.0. 7.25 is exact in binary, so it is a true
    // tie and goes to the even digit, 7.2; 9.5 goes to 10 by the same rule.
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {10, 0, "10"},    {9.96, 1, "10.0"}, {8.5, 1, "8.5"}, {0, 1, "0.0"},
        {7.25, 1, "7.2"}, {-1, 1, "-1.0"},   {9.5, 0, "10"},  {123456789.0, 0, "123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixedText(c.value, c.decimals), c.expected);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*f", c.decimals, c.value);
        EXPECT_EQ(fixedText(c.value, c.decimals), printed) << "differs from printf in the C locale";
    }
}

TEST(NumberText, IgnoresALocaleWithADecimalComma) {
    // The name is copied because a later setlocale call may overwrite the string it returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale changes nothing, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(fixedText(8.5, 1), "8.5");
    std::setlocale(LC_NUMERIC, previous.c_str());
}
