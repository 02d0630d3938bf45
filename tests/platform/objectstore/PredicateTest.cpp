/*
 * Checks how predicates are read from a format string and how they judge a text. Each case builds
 * a predicate with fromFormat, whose result holds either a predicate or an error text, and the
 * matching cases then ask matches for a yes or no. The option c ignores case and d ignores
 * accents; without them both count, though composed and decomposed spellings of an accented letter
 * are equal.
 */
#include <gtest/gtest.h>

#include "platform/objectstore/Predicate.h"

namespace peregra::test {
namespace {

namespace os = platform::objectstore;

struct MatchCase {
    const char* format;
    const char* argument;
    const char* text;
    bool matches;
};

TEST(Predicate, MatchesUnicodeTextUnderItsOptions) {
    // Matching goes by whole letters with their accents. With [c] alone CAFE is not found in the
    // decomposed café: its last e carries a combining accent, so it is not a plain e. With [d] the
    // accent is dropped, and by the same rule елка is found in Ёлка under [cd].
    const MatchCase cases[] = {
        {"title CONTAINS[cd] %@", "FEE", "Coffee", true},
        {"title CONTAINS[cd] %@", "fee", "Coffee", true},
        {"title CONTAINS[cd] %@", "CÓFFEE", "Coffee", true},
        {"title CONTAINS[cd] %@", "cafe", "Café", true},
        {"title CONTAINS[cd] %@", "CAFÉ", "cafe\u0301 au lait", true},  // decomposed accent
        {"title CONTAINS[cd] %@", "ПОПУЛ", "популярное", true},
        {"title CONTAINS[cd] %@", "елка", "Ёлка", true},
        {"title CONTAINS[cd] %@", "", "anything", true},
        {"title CONTAINS[cd] %@", "tea", "Coffee", false},
        {"title CONTAINS[cd] %@", "coffees", "Coffee", false},
        {"title CONTAINS[c] %@", "CAFE", "Café", false},  // accents count without [d]
        {"title CONTAINS[c] %@", "CAFE", "cafe\u0301", false},
        {"title CONTAINS[c] %@", "CAFÉ", "Café", true},
        {"title CONTAINS[c] %@", "e", "Café", false},
        {"title CONTAINS[c] %@", "É", "CAFE", false},    // a plain ASCII text holds no accent either
        {"title CONTAINS %@", "é", "Cafe\u0301", true},  // composed and decomposed forms agree
        {"title CONTAINS[c] %@", "ПОПУЛ", "популярное", true},
        {"title CONTAINS[d] %@", "Cafe", "Café", true},
        {"title CONTAINS[d] %@", "cafe", "Café", false},
        {"title CONTAINS[d] %@", "CAFE", "Café", false},  // case counts without [c]
        {"title CONTAINS %@", "fee", "Coffee", true},
        {"title CONTAINS %@", "FEE", "Coffee", false},
        {"title BEGINSWITH[cd] %@", "co", "Coffee", true},
        {"title BEGINSWITH[cd] %@", "fee", "Coffee", false},
        {"title ENDSWITH[cd] %@", "FEE", "Coffee", true},
        {"title ==[cd] %@", "COFFEE", "Coffee", true},
        {"title == %@", "COFFEE", "Coffee", false},
        {"title contains [cd] %@", "FEE", "Coffee", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " / " + c.argument + " / " + c.text);
        auto predicate = os::Predicate::fromFormat(c.format, c.argument);
        // The predicate is used through the result below, so a parse error has to end the test
        // here.
        ASSERT_TRUE(predicate.ok()) << predicate.error();
        EXPECT_EQ(predicate->key(), "title");
        EXPECT_EQ(predicate->matches(std::string(c.text)), c.matches);
    }
}

TEST(Predicate, AnAbsentValueNeverMatches) {
    auto predicate = os::Predicate::fromFormat("title CONTAINS[cd] %@", "");
    ASSERT_TRUE(predicate.ok());
    EXPECT_FALSE(predicate->matches(std::nullopt));
}

TEST(Predicate, RefusesFormatsItDoesNotSupport) {
    // A format must be exactly a key, an operator with optional options, and %@. Among the refused
    // ones are an unknown operator (LIKE), an unknown option ([x]), a literal instead of %@, a
    // second clause, a key that starts with a digit or holds a hyphen, and a bracket that is not
    // closed.
    const char* formats[] = {
        "",
        "title",
        "title CONTAINS",
        "title LIKE %@",
        "title CONTAINS[x] %@",
        "title CONTAINS[] %@",
        "title CONTAINS 'coffee'",
        "title CONTAINS[cd] %@ AND id == %@",
        "1title CONTAINS %@",
        "ti-tle CONTAINS %@",
        "title CONTAINS[cd %@",
    };
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        auto predicate = os::Predicate::fromFormat(format, "x");
        ASSERT_FALSE(predicate.ok());
        EXPECT_NE(predicate.error().find("Unsupported predicate format"), std::string::npos);
    }
}

}  // namespace
}  // namespace peregra::test
