/*
 * Checks how JsonReader decodes the members of a JSON object, and how parseJsonText() accepts or
 * refuses text before any decoding. Read calls return values or optionals, while a failure is kept
 * inside the reader, so the tests read first and ask ok() and error() afterwards. Messages begin
 * with the key path, which nested decoders extend by opening their own reader at the path handed
 * to them. Most checks are tables that pair a JSON text with the printed outcome.
 */
#include "platform/foundation/JsonReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using nlohmann::json;
using peregra::platform::foundation::Failure;
using peregra::platform::foundation::JsonReader;
using peregra::platform::foundation::Result;

// Reads member "k" of the object in one way and prints what came out, so that one table covers
// every kind of field: "absent", "fail: <message>", or the value.
using Read = std::function<std::string(JsonReader&)>;

// Strings are printed in quotes so that an empty one differs from "absent". Booleans need their
// own branch, as std::to_string would print 1 or 0. Doubles go through the JSON writer, which
// gives 40.0 and -1e-05 where std::to_string would give 40.000000 and -0.000010.
template <class T>
std::string shown(const std::optional<T>& value) {
    if (!value) return "absent";
    if constexpr (std::is_same_v<T, std::string>)
        return "\"" + *value + "\"";
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? "true" : "false";
    else if constexpr (std::is_same_v<T, double>)
        return json(*value).dump();
    else
        return std::to_string(*value);
}

// Required reads return a bare value, which is wrapped in an optional only so that shown() can
// print it. After a failure that printed value means nothing, and the table test replaces it with
// the error.
const Read requiredString = [](JsonReader& r) { return shown(std::optional(r.requiredString("k"))); };
const Read optionalString = [](JsonReader& r) { return shown(r.optionalString("k")); };
const Read requiredInt64 = [](JsonReader& r) { return shown(std::optional(r.requiredInt64("k"))); };
const Read optionalInt64 = [](JsonReader& r) { return shown(r.optionalInt64("k")); };
const Read requiredDouble = [](JsonReader& r) { return shown(std::optional(r.requiredDouble("k"))); };
const Read optionalDouble = [](JsonReader& r) { return shown(r.optionalDouble("k")); };
const Read requiredBool = [](JsonReader& r) { return shown(std::optional(r.requiredBool("k"))); };
const Read optionalBool = [](JsonReader& r) { return shown(r.optionalBool("k")); };
// Lists are printed as compact JSON, which keeps an empty list, [], apart from a list that is
// absent.
const Read optionalList = [](JsonReader& r) {
    auto list = r.optionalStringList("k");
    return list ? json(*list).dump() : std::string("absent");
};
const Read requiredList = [](JsonReader& r) { return json(r.requiredStringList("k")).dump(); };

// `read` points to one of the readers above, and `expected` is either the text it prints or "fail:
// " followed by the reader's error.
struct Case {
    const char* object;
    const Read* read;
    const char* expected;
};

// A null member counts as absent for an optional read and fails a required one. A member of the
// wrong type fails both kinds, so optional never means that a bad value is ignored.
TEST(JsonReaderTest, ReadsEachKindOfFieldByTheDecodingRules) {
    // Integers must be written as integers: 40.0 and 4e1 are refused although their value is
    // whole. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if it
    // never passes through one. 9223372036854775808 is one above the int64 maximum and must be
    // reported, not wrapped. Doubles are more lenient and take 40 as 40.0. A bad list element is
    // named by its index, as in k[1].
    const Case cases[] = {
        {R"({"k": "text"})", &requiredString, "\"text\""},
        {R"({})", &requiredString, "fail: k: missing"},
        {R"({"k": null})", &requiredString, "fail: k: null"},
        {R"({"k": 5})", &requiredString, "fail: k: expected a string"},
        {R"({"k": null})", &optionalString, "absent"},
        {R"({"other": "x"})", &optionalString, "absent"},
        {R"({"k": ""})", &optionalString, "\"\""},
        {R"({"k": ["a"]})", &optionalString, "fail: k: expected a string"},
        {R"({"k": 40})", &requiredInt64, "40"},
        {R"({"k": -7})", &requiredInt64, "-7"},
        {R"({"k": 9007199254740993})", &requiredInt64, "9007199254740993"},
        {R"({"k": 9223372036854775807})", &requiredInt64, "9223372036854775807"},
        {R"({"k": -9223372036854775808})", &requiredInt64, "-9223372036854775808"},
        {R"({"k": 9223372036854775808})", &requiredInt64, "fail: k: integer out of range"},
        {R"({"k": 40.5})", &requiredInt64, "fail: k: expected an integer"},
        {R"({"k": 40.0})", &requiredInt64, "fail: k: expected an integer"},
        {R"({"k": 4e1})", &requiredInt64, "fail: k: expected an integer"},
        {R"({"k": "40"})", &requiredInt64, "fail: k: expected an integer"},
        {R"({"k": true})", &optionalInt64, "fail: k: expected an integer"},
        {R"({"k": null})", &optionalInt64, "absent"},
        {R"({"k": 40})", &requiredDouble, "40.0"},
        {R"({"k": 40.5})", &requiredDouble, "40.5"},
        {R"({"k": -1e-05})", &optionalDouble, "-1e-05"},
        {R"({"k": "40.5"})", &optionalDouble, "fail: k: expected a number"},
        {R"({"k": false})", &requiredDouble, "fail: k: expected a number"},
        {R"({})", &requiredDouble, "fail: k: missing"},
        {R"({"k": true})", &requiredBool, "true"},
        {R"({"k": false})", &optionalBool, "false"},
        {R"({"k": 1})", &requiredBool, "fail: k: expected a boolean"},
        {R"({"k": "true"})", &optionalBool, "fail: k: expected a boolean"},
        {R"({"k": null})", &requiredBool, "fail: k: null"},
        {R"({"k": ["a", ""]})", &requiredList, R"(["a",""])"},
        {R"({"k": []})", &optionalList, "[]"},
        {R"({"k": null})", &optionalList, "absent"},
        {R"({"k": ["a", 1]})", &optionalList, "fail: k[1]: expected a string"},
        {R"({"k": "a"})", &requiredList, "fail: k: expected an array"},
        {R"({"k": {}})", &requiredList, "fail: k: expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const json object = json::parse(c.object);
        JsonReader reader(object);
        std::string got = (*c.read)(reader);
        // ok() has meaning only after the read, because the read is what records the failure.
        if (!reader.ok()) got = "fail: " + reader.error();
        EXPECT_EQ(got, c.expected);
    }
}

// The check happens when the reader is made, so error() is set before any member is read. Later
// optional reads then return nothing.
TEST(JsonReaderTest, ANonObjectFailsAtOnceAndNamesItsPath) {
    for (const char* text : {"[]", "\"x\"", "3", "null", "true"}) {
        SCOPED_TRACE(text);
        const json value = json::parse(text);
        JsonReader top(value);
        EXPECT_FALSE(top.ok());
        EXPECT_EQ(top.error(), "expected an object");
        EXPECT_EQ(top.optionalString("k"), std::nullopt);
        // A reader with a path puts it before the message, followed by a colon; the one above has
        // no path and so no prefix.
        JsonReader nested(value, "route[2]");
        EXPECT_EQ(nested.error(), "route[2]: expected an object");
    }
}

// Member "a" is a number and fails the string read. Member "b" would fail too, with "b: null", but
// must not replace the first error. Member "c" is a good string and still comes back empty,
// because reads after a failure yield nothing. A decoder can therefore read all its fields in a
// row and check ok() once at the end.
TEST(JsonReaderTest, KeepsTheFirstFailureAndReadsNothingAfterIt) {
    const json object = json::parse(R"({"a": 1, "b": null, "c": "text"})");
    JsonReader reader(object);
    reader.requiredString("a");
    reader.requiredString("b");
    EXPECT_EQ(reader.optionalString("c"), std::nullopt);
    EXPECT_EQ(reader.error(), "a: expected a string");
}

// A nested record decoder as the records write them: a reader at the given path.
Result<std::shared_ptr<std::string>> decodeStop(const json& value, std::string_view path) {
    JsonReader reader(value, std::string(path));
    std::string trueID = reader.requiredString("trueID");
    // The check comes before the record is built, since trueID holds no usable value after a
    // failure. The failure passed on already names the whole path, so callers need not add to it.
    if (!reader.ok()) return reader.failure();
    return std::make_shared<std::string>(trueID);
}

TEST(JsonReaderTest, NestedValuesAndListsNameTheWholeKeyPath) {
    struct NestedCase {
        const char* object;
        const char* expected;
    };
    // In the second row the third stop has no trueID: its decoder is given the path route[2] and
    // reports route[2].trueID. In the third row the element 7 fails as soon as its reader is made,
    // so the message ends at route[1]. An empty route is accepted, while a missing "first" is not.
    const NestedCase cases[] = {
        {R"({"route": [{"trueID": "a"}, {"trueID": "b"}], "first": {"trueID": "c"}})", "a b c"},
        {R"({"route": [{"trueID": "a"}, {"trueID": "b"}, {"type": "x"}], "first": {"trueID": "c"}})",
         "fail: route[2].trueID: missing"},
        {R"({"route": [{"trueID": "a"}, 7], "first": {"trueID": "c"}})",
         "fail: route[1]: expected an object"},
        {R"({"route": [], "first": {"trueID": 1}})", "fail: first.trueID: expected a string"},
        {R"({"route": []})", "fail: first: missing"},
        {R"({"route": [], "first": {"trueID": "c"}, "second": null})", "c"},
        {R"({"route": [], "first": {"trueID": "c"}, "second": {"trueID": "d"}})", "c d"},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.object);
        const json object = json::parse(c.object);
        JsonReader reader(object, "");
        // All three reads share one reader, so their order decides which error is reported when
        // several members are bad.
        auto route = reader.requiredList<std::shared_ptr<std::string>>("route", decodeStop);
        auto first = reader.requiredValue<std::shared_ptr<std::string>>("first", decodeStop);
        auto second = reader.optionalValue<std::shared_ptr<std::string>>("second", decodeStop);
        std::string got;
        if (!reader.ok()) {
            got = "fail: " + reader.error();
        } else {
            for (const auto& stop : route) got += *stop + " ";
            got += *first;
            // The first star opens the optional and the second one the shared pointer. A null
            // "second" leaves the optional empty, so the text ends after `first`.
            if (second) got += " " + **second;
        }
        EXPECT_EQ(got, c.expected);
    }
}

// The error is the same fixed text for each bad input, so content such as "secret-token" cannot
// reach a log through it. The two samples with a NUL byte are built with an explicit length,
// because a string made from the bare literal would end at that byte.
TEST(JsonReaderTest, ParsesJsonTextOrFailsWithoutEchoingIt) {
    auto good = peregra::platform::foundation::parseJsonText(R"({"a": [1, 2]})");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value()["a"].size(), 2U);
    // The library stops at a NUL byte, so "{}" and a NUL and anything would pass as JSON.
    for (const std::string& bad :
         {std::string(), std::string("{"), std::string("secret-token"), std::string("{\"a\": 1} trailing"),
          std::string("{'a': 1}"), std::string("{}\0<html>", 8), std::string("[\"a\0\"]", 6)}) {
        SCOPED_TRACE(bad);
        auto result = peregra::platform::foundation::parseJsonText(bad);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "not JSON");
    }
}

TEST(JsonReaderTest, RefusesTextNestedDeeperThanTheLimitWithoutParsingIt) {
    using peregra::platform::foundation::kMaxJsonDepth;
    using peregra::platform::foundation::parseJsonText;
    // Writes all the opening brackets and then all the closing ones: depth 3 with square brackets
    // gives [[[]]].
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // The limit itself is still allowed; one level more is refused below.
    EXPECT_TRUE(parseJsonText(nested(kMaxJsonDepth, '[', ']')).ok());
    // Brackets inside texts, escaped quotes included, are not nesting.
    EXPECT_TRUE(parseJsonText(R"(["\"[[[[", ")" + std::string(200, '{') + R"("])").ok());
    // Ten million open brackets are not valid JSON, yet the answer is about depth, so depth is
    // judged before syntax. In the last sample neither kind of bracket exceeds the limit by
    // itself: half the limit in square ones and the full limit in curly ones are too deep only
    // when counted together.
    for (const std::string& deep : {nested(kMaxJsonDepth + 1, '[', ']'), std::string(10'000'000, '['),
                                    std::string(kMaxJsonDepth / 2, '[') + nested(kMaxJsonDepth, '{', '}')}) {
        const auto result = parseJsonText(deep);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "JSON nested too deeply");
    }
}

}  // namespace
