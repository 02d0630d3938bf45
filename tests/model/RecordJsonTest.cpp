// The JSON rules of every record: required, optional, null, mistyped and unknown keys, and what
// the decoded record writes back.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBLoginRequest.h"
#include "model/DBLoginResponse.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteRequest.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/DBRouteUpdate.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUpdatePlace.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/JsonReader.h"

namespace {

using nlohmann::json;
using namespace peregra;

// Decodes and writes back, or gives "fail: <message>".
using RoundTrip = std::function<std::string(const json&)>;

// Sends one input through both decoders, the one for a parsed document and the one that reads text
// in a single pass, and returns the document decoder's outcome. Each row of the tables built on it
// therefore also checks that the two agree, on the error message as well as on the record.
template <class T>
std::string roundTrip(const json& input) {
    auto decoded = T::fromJson(input);
    // Decoding the text in one pass gives the same record or the same failure.
    auto fromText = decodeJsonText<T>(input.dump());
    // EXPECT and not ASSERT, since ASSERT would need a function returning void. The code below has
    // to cope with the two outcomes differing.
    EXPECT_EQ(fromText.ok(), decoded.ok());
    if (!decoded.ok()) {
        // The text decoder's error is read only if it failed too; a disagreement has already been
        // recorded above.
        if (!fromText.ok()) {
            EXPECT_EQ(fromText.error(), decoded.error());
        }
        return "fail: " + decoded.error();
    }
    if (fromText.ok()) {
        EXPECT_EQ(fromText.value()->toJson(), decoded.value()->toJson());
    }
    // Returned as text so that a record and a failure fit the same type; check() parses it again
    // before comparing.
    return decoded.value()->toJson().dump();
}

struct Case {
    // Only used to name the row in the trace; the record that is really decoded is chosen by the
    // template argument in decode.
    const char* record;
    RoundTrip decode;
    std::string input;
    // The JSON written back (compared as JSON values, so key order is free), or "fail: ...".
    std::string expected;
};

// Holds just the four keys a stop can't do without, so it writes back unchanged and can fill a
// list where a valid stop is needed.
const char* const kStop = R"({"type":"unknown","id":"55.75 37.62","trueType":"PlaceModel","trueID":"p1"})";
// The three required keys of a route's info, used wherever a row needs a valid route but tests
// something else.
const char* const kInfo = R"({"description":"","numberOfPlaces":0,"feedbacks":[]})";

// Puts a in place of the first '@' and b in place of the next. For example, the pattern [@,@] with
// kStop twice becomes a list of two stops. A pattern with one '@' ignores b.
std::string with(const char* pattern, const char* a, const char* b = "") {
    std::string text(pattern);
    for (const char* piece : {a, b}) {
        // Searches from the start each time, which works because the first '@' is already gone. A
        // piece that itself held an '@' would be hit by the second round.
        const auto at = text.find('@');
        if (at == std::string::npos) break;
        text.replace(at, 1, piece);
    }
    return text;
}

// Runs one row and compares by kind. If either side is a failure the texts must match exactly, so
// a record where a failure was expected, or the reverse, shows up with both texts in the message.
void check(const Case& c, const std::string& input, const std::string& expected) {
    SCOPED_TRACE(std::string(c.record) + " " + input);
    // The row's input must be valid JSON, as json::parse throws otherwise. Broken JSON is tested
    // further down, through the functions that take text.
    const std::string got = c.decode(json::parse(input));
    // rfind with position 0 can only match at the start, which makes it a test for the prefix.
    if (expected.rfind("fail: ", 0) == 0 || got.rfind("fail: ", 0) == 0) {
        EXPECT_EQ(got, expected);
    } else {
        // As JSON values 1 and 1.0 are equal, which is why rows may expect a whole number where
        // the record holds a double.
        EXPECT_EQ(json::parse(got), json::parse(expected));
    }
}

TEST(RecordJsonTest, PlaceRecordsFollowTheDecodingRules) {
    // For an optional field null means the same as absent, and an unknown key is dropped on
    // writing. A required field tells the two apart: "missing" if the key isn't there, "null" if
    // it is. Wrong types fail for both kinds, with nothing converted: "5" isn't a number, and
    // neither 1.5 nor 3.0 is an integer. The message names the place of the failure, as in
    // feedbacks[1] or place.rating.
    const Case cases[] = {
        {"DBPlace", roundTrip<DBPlace>, "{}", "{}"},
        {"DBPlace", roundTrip<DBPlace>,
         R"({"id":"p1","title":"T","coordinates":"55.75 37.62","address":"A","description":"D","contacts":"C",
             "englishTags":"food","tags":"еда","feedbacks":["good",""],"limitations":"L","rating":4.5,
             "pictureLink":"https://x/p.png","source":"trash","dateTime":"2018-06-01"})",
         R"({"id":"p1","title":"T","coordinates":"55.75 37.62","address":"A","description":"D","contacts":"C",
             "englishTags":"food","tags":"еда","feedbacks":["good",""],"limitations":"L","rating":4.5,
             "pictureLink":"https://x/p.png","source":"trash","dateTime":"2018-06-01"})"},
        {"DBPlace", roundTrip<DBPlace>, R"({"id":null,"rating":null,"feedbacks":null,"unknown":{"x":1}})",
         "{}"},
        {"DBPlace", roundTrip<DBPlace>, R"({"rating":5})", R"({"rating":5.0})"},
        {"DBPlace", roundTrip<DBPlace>, R"({"rating":"5"})", "fail: rating: expected a number"},
        {"DBPlace", roundTrip<DBPlace>, R"({"id":17})", "fail: id: expected a string"},
        {"DBPlace", roundTrip<DBPlace>, R"({"feedbacks":["a",2]})", "fail: feedbacks[1]: expected a string"},
        {"DBPlace", roundTrip<DBPlace>, R"({"feedbacks":"a"})", "fail: feedbacks: expected an array"},
        {"DBPlace", roundTrip<DBPlace>, "[]", "fail: expected an object"},
        {"PlaceRoute", roundTrip<PlaceRoute>, kStop, kStop},
        {"PlaceRoute", roundTrip<PlaceRoute>,
         R"({"type":"category","id":"еда","trueType":"Tag","trueID":"None","title":null,"pictureLink":"food_tag",
             "feedbacks":[],"extra":true})",
         R"({"type":"category","id":"еда","trueType":"Tag","trueID":"None","pictureLink":"food_tag","feedbacks":[]})"},
        {"PlaceRoute", roundTrip<PlaceRoute>, R"({"type":"unknown","id":"1 2","trueType":"PlaceModel"})",
         "fail: trueID: missing"},
        {"PlaceRoute", roundTrip<PlaceRoute>,
         R"({"type":null,"id":"1 2","trueType":"PlaceModel","trueID":"x"})", "fail: type: null"},
        {"PlaceRoute", roundTrip<PlaceRoute>,
         R"({"type":"unknown","id":5,"trueType":"PlaceModel","trueID":"x"})", "fail: id: expected a string"},
        {"PlaceRoute", roundTrip<PlaceRoute>,
         R"({"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"x","rating":true})",
         "fail: rating: expected a number"},
        {"DBPlaceRouteResponse", roundTrip<DBPlaceRouteResponse>, R"({"coordinates":"55.75 37.62"})",
         R"({"coordinates":"55.75 37.62"})"},
        {"DBPlaceRouteResponse", roundTrip<DBPlaceRouteResponse>, R"({"id":"p1","title":"T"})",
         "fail: coordinates: missing"},
        {"DBPlaceRouteResponse", roundTrip<DBPlaceRouteResponse>, R"({"id":"p1","coordinates":null})",
         "fail: coordinates: null"},
        {"DBPlaceRouteResponse", roundTrip<DBPlaceRouteResponse>,
         R"({"coordinates":"1 2","feedbacks":["f"],"rating":-1,"source":"s","id":null})",
         R"({"coordinates":"1 2","feedbacks":["f"],"rating":-1.0,"source":"s"})"},
        {"DBPlaceRouteRequest", roundTrip<DBPlaceRouteRequest>,
         R"({"type":"unknown","id":"1 2","position":3})", R"({"type":"unknown","id":"1 2","position":3})"},
        {"DBPlaceRouteRequest", roundTrip<DBPlaceRouteRequest>,
         R"({"type":"unknown","id":"1 2","position":1.5})", "fail: position: expected an integer"},
        {"DBPlaceRouteRequest", roundTrip<DBPlaceRouteRequest>,
         R"({"type":"unknown","id":"1 2","position":3.0})", "fail: position: expected an integer"},
        {"DBPlaceRouteRequest", roundTrip<DBPlaceRouteRequest>, R"({"type":"unknown","position":3})",
         "fail: id: missing"},
        {"DBUpdatePlace", roundTrip<DBUpdatePlace>, R"({"place":{}})", R"({"place":{}})"},
        {"DBUpdatePlace", roundTrip<DBUpdatePlace>, R"({"type":"p1","place":{"id":"p1"}})",
         R"({"type":"p1","place":{"id":"p1"}})"},
        {"DBUpdatePlace", roundTrip<DBUpdatePlace>, R"({"type":"p1"})", "fail: place: missing"},
        {"DBUpdatePlace", roundTrip<DBUpdatePlace>, R"({"place":{"rating":"x"}})",
         "fail: place.rating: expected a number"},
        {"DBUpdatePlace", roundTrip<DBUpdatePlace>, R"({"place":[]})", "fail: place: expected an object"},
    };
    for (const Case& c : cases) check(c, c.input, c.expected);
}

TEST(RecordJsonTest, RouteRecordsFollowTheDecodingRules) {
    // Nested failures add up to a path, with list positions counted from 0: two valid stops
    // followed by one without trueID give route[2].trueID. An optional object may be left out or
    // null, but once present it must be complete, so a coordBounds with only its northeast corner
    // fails the whole route. Whole numbers are accepted for doubles, while 40.5 is refused for an
    // integer.
    const Case cases[] = {
        {"CodableCoord", roundTrip<CodableCoord>, R"({"latitude":55,"longitude":37.5})",
         R"({"latitude":55.0,"longitude":37.5})"},
        {"CodableCoord", roundTrip<CodableCoord>, R"({"latitude":55})", "fail: longitude: missing"},
        {"CodableCoord", roundTrip<CodableCoord>, R"({"latitude":"55","longitude":1})",
         "fail: latitude: expected a number"},
        {"CoordinateBounds", roundTrip<CoordinateBounds>,
         R"({"northeast":{"latitude":1,"longitude":2},"southwest":{"latitude":0,"longitude":1}})",
         R"({"northeast":{"latitude":1,"longitude":2},"southwest":{"latitude":0,"longitude":1}})"},
        {"CoordinateBounds", roundTrip<CoordinateBounds>,
         R"({"northeast":{"latitude":1,"longitude":2},"southwest":{"longitude":1}})",
         "fail: southwest.latitude: missing"},
        {"CoordinateBounds", roundTrip<CoordinateBounds>, R"({"northeast":{"latitude":1,"longitude":2}})",
         "fail: southwest: missing"},
        {"DBRoute", roundTrip<DBRoute>, R"({"route":[]})", R"({"route":[]})"},
        {"DBRoute", roundTrip<DBRoute>, "{}", "fail: route: missing"},
        {"DBRoute", roundTrip<DBRoute>, R"({"route":null})", "fail: route: null"},
        {"DBRoute", roundTrip<DBRoute>,
         R"({"route":[{"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"p1"},
                      {"type":"category","id":"еда","trueType":"Tag","trueID":"None"}],
             "ratingPriority":40,"anglePriority":7})",
         R"({"route":[{"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"p1"},
                      {"type":"category","id":"еда","trueType":"Tag","trueID":"None"}],
             "ratingPriority":40,"anglePriority":7})"},
        {"DBRoute", roundTrip<DBRoute>,
         with(R"({"route":[@,@,{"type":"unknown","id":"1 2","trueType":"x"}]})", kStop, kStop),
         "fail: route[2].trueID: missing"},
        {"DBRoute", roundTrip<DBRoute>, R"({"route":[],"ratingPriority":40.5})",
         "fail: ratingPriority: expected an integer"},
        {"DBRoute", roundTrip<DBRoute>, R"({"route":[],"anglePriority":"7"})",
         "fail: anglePriority: expected an integer"},
        {"DBRoute", roundTrip<DBRoute>,
         R"({"route":[],"rating":8,"polylinePoints":"_p~iF~ps|U","coordBounds":null,"ratingPriority":null})",
         R"({"route":[],"rating":8.0,"polylinePoints":"_p~iF~ps|U"})"},
        {"DBRoute", roundTrip<DBRoute>,
         R"({"route":[],"coordBounds":{"northeast":{"latitude":1,"longitude":2}}})",
         "fail: coordBounds.southwest: missing"},
        {"DBRouteInfo", roundTrip<DBRouteInfo>, kInfo, kInfo},
        {"DBRouteInfo", roundTrip<DBRouteInfo>,
         R"({"id":"r1","rating":7,"access":true,"dateTime":"d","description":"x","tags":"t","userId":"u",
             "numberOfPlaces":3,"feedbacks":["f"]})",
         R"({"id":"r1","rating":7.0,"access":true,"dateTime":"d","description":"x","tags":"t","userId":"u",
             "numberOfPlaces":3,"feedbacks":["f"]})"},
        {"DBRouteInfo", roundTrip<DBRouteInfo>, R"({"description":"","numberOfPlaces":0})",
         "fail: feedbacks: missing"},
        {"DBRouteInfo", roundTrip<DBRouteInfo>, R"({"description":null,"numberOfPlaces":0,"feedbacks":[]})",
         "fail: description: null"},
        {"DBRouteInfo", roundTrip<DBRouteInfo>,
         R"({"description":"","numberOfPlaces":0,"feedbacks":[],"access":1})",
         "fail: access: expected a boolean"},
        {"DBRouteInfo", roundTrip<DBRouteInfo>, R"({"description":"","numberOfPlaces":2.5,"feedbacks":[]})",
         "fail: numberOfPlaces: expected an integer"},
        {"DBRouteUpdate", roundTrip<DBRouteUpdate>, with(R"({"route":@,"places":[{"place":{}}]})", kInfo),
         with(R"({"route":@,"places":[{"place":{}}]})", kInfo)},
        {"DBRouteUpdate", roundTrip<DBRouteUpdate>, with(R"({"route":@})", kInfo), "fail: places: missing"},
        {"DBRouteUpdate", roundTrip<DBRouteUpdate>,
         with(R"({"route":@,"places":[{"place":{}},{"place":{"id":1}}]})", kInfo),
         "fail: places[1].place.id: expected a string"},
        {"DBRouteLogin", roundTrip<DBRouteLogin>, with(R"({"route":@,"places":[{"source":"trash"}]})", kInfo),
         with(R"({"route":@,"places":[{"source":"trash"}]})", kInfo)},
        {"DBRouteLogin", roundTrip<DBRouteLogin>, R"({"route":{"description":""},"places":[]})",
         "fail: route.numberOfPlaces: missing"},
        {"DBRouteLogin", roundTrip<DBRouteLogin>, R"({"places":[]})", "fail: route: missing"},
    };
    // Each row is independent, and as check() uses EXPECT a failing row doesn't stop the ones
    // after it.
    for (const Case& c : cases) check(c, c.input, c.expected);
}

TEST(RecordJsonTest, AccountRecordsFollowTheDecodingRules) {
    // The smallest text that both DBUser and DBUserLogin accept. It is also what a login with a
    // null name and an unknown key must write back.
    const char* const user = R"({"places":[],"routes":[],"userName":"anna"})";
    // The largest expires_in, 9223372036854775807, is the top of a signed 64-bit integer. It must
    // come back digit for digit, which fails if it ever passes through a double, where it would
    // round to 9223372036854775808. By the same strictness 7200.0 is refused although its value is
    // whole.
    const Case cases[] = {
        {"DBUser", roundTrip<DBUser>, user, user},
        {"DBUser", roundTrip<DBUser>,
         R"({"name":"Anna","surname":null,"birthDate":"1990-05-01T00:00:00","favoriteTags":["еда"],
             "places":[{"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"p1"}],
             "routes":[{"route":[]}],"userName":"anna","email":"a@x","token":"t","sex":"f"})",
         R"({"name":"Anna","birthDate":"1990-05-01T00:00:00","favoriteTags":["еда"],
             "places":[{"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"p1"}],
             "routes":[{"route":[]}],"userName":"anna","email":"a@x","token":"t","sex":"f"})"},
        {"DBUser", roundTrip<DBUser>, R"({"places":[],"routes":[]})", "fail: userName: missing"},
        {"DBUser", roundTrip<DBUser>, R"({"places":[],"routes":[{}],"userName":"a"})",
         "fail: routes[0].route: missing"},
        {"DBUserLogin", roundTrip<DBUserLogin>, user, user},
        {"DBUserLogin", roundTrip<DBUserLogin>, R"({"routes":[],"userName":"anna"})",
         "fail: places: missing"},
        {"DBUserLogin", roundTrip<DBUserLogin>, R"({"places":[],"userName":"anna"})",
         "fail: routes: missing"},
        {"DBUserLogin", roundTrip<DBUserLogin>,
         R"({"name":null,"places":[],"routes":[],"userName":"anna","x":[]})", user},
        {"DBUserLogin", roundTrip<DBUserLogin>,
         R"({"favoriteTags":"food","places":[],"routes":[],"userName":"a"})",
         "fail: favoriteTags: expected an array"},
        {"DBUserLogin", roundTrip<DBUserLogin>,
         R"({"places":[],"routes":[{"route":{"description":"","numberOfPlaces":1,"feedbacks":[]},"places":[{"rating":"x"}]}],"userName":"a"})",
         "fail: routes[0].places[0].rating: expected a number"},
        {"DBLoginRequest", roundTrip<DBLoginRequest>, R"({"userName":"anna","password":"pw"})",
         R"({"userName":"anna","password":"pw"})"},
        {"DBLoginRequest", roundTrip<DBLoginRequest>, R"({"userName":"anna"})", "fail: password: missing"},
        {"DBLoginResponse", roundTrip<DBLoginResponse>, R"({"id":"u1","auth_token":"tok","expires_in":7200})",
         R"({"id":"u1","auth_token":"tok","expires_in":7200})"},
        {"DBLoginResponse", roundTrip<DBLoginResponse>, R"({"id":"u1","expires_in":7200})",
         "fail: auth_token: missing"},
        {"DBLoginResponse", roundTrip<DBLoginResponse>,
         R"({"id":"u1","auth_token":"tok","expires_in":7200.0})", "fail: expires_in: expected an integer"},
        {"DBLoginResponse", roundTrip<DBLoginResponse>,
         R"({"id":"u1","auth_token":"tok","expires_in":9223372036854775807})",
         R"({"id":"u1","auth_token":"tok","expires_in":9223372036854775807})"},
        {"DBSignUpRequest", roundTrip<DBSignUpRequest>,
         R"({"userName":"a","password":"p","email":"e","name":"","surname":""})",
         R"({"userName":"a","password":"p","email":"e","name":"","surname":""})"},
        {"DBSignUpRequest", roundTrip<DBSignUpRequest>,
         R"({"userName":"a","password":"p","email":"e","name":""})", "fail: surname: missing"},
    };
    for (const Case& c : cases) check(c, c.input, c.expected);
}

TEST(RecordJsonTest, SignUpResponseFollowsTheDecodingRules) {
    // The required part; each row adds to it or takes a key out of it.
    const json base = json::parse(R"({"userName":"anna","id":"u1","phoneNumberConfirmed":false,
        "twoFactorEnabled":false,"lockoutEnabled":true,"accessFailedCount":0})");
    // One variation of the base: members to merge in, at most one key to take out, and the
    // outcome.
    struct Row {
        const char* change;  // members merged into the base; a null member removes a key
        const char* removed;
        const char* expected;  // "ok" or the failure
    };
    // birthDate is a number in this record, negative values and fractions included, while DBUser
    // keeps a text under the same name; a date string is therefore a type error here. The booleans
    // are strict as well, so 0 doesn't pass for false.
    const Row rows[] = {
        {"{}", "", "ok"},
        {R"({"lockoutEnd":null})", "", "ok"},
        {R"({"lockoutEnd":true,"birthDate":631152000.5,"tags":"t","routes":[{"route":[]}],"userPlaces":[{}]})",
         "", "ok"},
        {R"({"birthDate":-31622400})", "", "ok"},
        {"{}", "accessFailedCount", "fail: accessFailedCount: missing"},
        {"{}", "id", "fail: id: missing"},
        {R"({"birthDate":"1990-05-01"})", "", "fail: birthDate: expected a number"},
        {R"({"lockoutEnabled":0})", "", "fail: lockoutEnabled: expected a boolean"},
        {R"({"accessFailedCount":1.5})", "", "fail: accessFailedCount: expected an integer"},
        {R"({"routes":[{}]})", "", "fail: routes[0].route: missing"},
        {R"({"userPlaces":{}})", "", "fail: userPlaces: expected an array"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.change) + " without " + row.removed);
        // A fresh copy for each row, so that no change leaks into the next one.
        json input = base;
        // Adds or overwrites top-level members. A null is stored as a value and its key stays, so
        // in the lockoutEnd row the decoder really meets a null rather than an absent key.
        input.update(json::parse(row.change));
        // An empty name means that no key is taken out; the comparison looks at the first
        // character only.
        if (*row.removed != '\0') input.erase(row.removed);
        // Only the document decoder runs here. For this record the single-pass one is compared in
        // OnePassDecodingAgreesWithTheDocumentDecoders.
        auto decoded = DBSignUpResponse::fromJson(input);
        if (std::string(row.expected) == "ok") {
            ASSERT_TRUE(decoded.ok()) << decoded.error();
            // What was read writes back the same, absent and null optionals left out.
            json expected = input;
            // The null that was read isn't written back, so it has to leave the expected value
            // too. This handles lockoutEnd alone; a row with a null in another optional field
            // would need the same treatment.
            if (expected.contains("lockoutEnd") && expected["lockoutEnd"].is_null())
                expected.erase("lockoutEnd");
            EXPECT_EQ(decoded.value()->toJson(), expected);
        } else {
            ASSERT_FALSE(decoded.ok());
            // error() carries no prefix, so it is added to match the form used in the rows.
            EXPECT_EQ("fail: " + decoded.error(), row.expected);
        }
    }
    // Looks at the fields themselves, which the comparison of written JSON can't do: a reader and
    // a writer that both used the wrong field would cancel each other out there.
    auto decoded = DBSignUpResponse::fromJson(json::parse(
        R"({"userName":"a","id":"u","phoneNumberConfirmed":true,"twoFactorEnabled":false,"lockoutEnabled":false,
            "accessFailedCount":2,"birthDate":631152000.5})"));
    ASSERT_TRUE(decoded.ok());
    // The half second survives, so the value is kept as a floating-point number and not cut to
    // whole seconds.
    EXPECT_EQ(decoded.value()->birthDate, 631152000.5);
    EXPECT_EQ(decoded.value()->lockoutEnd, std::nullopt);
    EXPECT_TRUE(decoded.value()->phoneNumberConfirmed);
    EXPECT_EQ(decoded.value()->accessFailedCount, 2);
}

TEST(RecordJsonTest, EmptyRecordsWriteOnlyTheirRequiredKeys) {
    // No field of a DBPlace is required, so an empty one writes an empty object. A DBRoute still
    // writes its list, since its decoder fails without that key.
    EXPECT_EQ(DBPlace{}.toJson().dump(), "{}");
    EXPECT_EQ(DBRoute{}.toJson().dump(), R"({"route":[]})");
    PlaceRoute stop;
    // These four are the required texts of a stop; the optional fields are left unset and must not
    // appear.
    stop.type = "unknown";
    stop.id = "1 2";
    stop.trueType = "PlaceModel";
    stop.trueID = "p1";
    EXPECT_EQ(stop.toJson(),
              json::parse(R"({"type":"unknown","id":"1 2","trueType":"PlaceModel","trueID":"p1"})"));
    DBUser user;
    // A user on which nothing was set still writes both lists and userName, because DBUser refuses
    // a text that lacks any of them.
    EXPECT_EQ(user.toJson(), json::parse(R"({"places":[],"routes":[],"userName":""})"));
}

TEST(RecordJsonTest, ArraysAndJsonTextFailAsAWholeNamingTheElement) {
    // One bad element costs the whole list: the first two places are valid, yet no partial result
    // is given. The message starts with the index, as there is no field name around a top-level
    // array.
    auto places = decodeJsonArrayText<DBPlaceRouteResponse>(
        R"([{"coordinates":"1 2"},{"id":"b","coordinates":"3 4"},{"id":"c"}])");
    ASSERT_FALSE(places.ok());
    EXPECT_EQ(places.error(), "[2].coordinates: missing");

    auto good = decodeJsonArrayText<DBPlaceRouteResponse>(
        R"([{"coordinates":"1 2"},{"id":"b","coordinates":"3 4"}])");
    ASSERT_TRUE(good.ok());
    // ASSERT on the size, because the next line indexes element 1.
    ASSERT_EQ(good.value().size(), 2U);
    EXPECT_EQ(good.value()[1]->id, "b");
    // encodeArray reverses the decoding: same elements, same order, and no id for the first place,
    // which came without one.
    EXPECT_EQ(encodeArray(good.value()),
              json::parse(R"([{"coordinates":"1 2"},{"id":"b","coordinates":"3 4"}])"));

    // Valid JSON of the wrong shape and text that isn't JSON give different messages, so a caller
    // can tell an HTML page from an unexpected answer.
    EXPECT_EQ(decodeJsonArrayText<DBPlace>(R"({"id":"a"})").error(), "expected an array");
    EXPECT_EQ(decodeJsonText<DBPlace>("<html>").error(), "not JSON");
    EXPECT_EQ(decodeJsonText<DBPlace>("[]").error(), "expected an object");
    // A key the record doesn't know is skipped, so a server may add fields without breaking the
    // decoding.
    auto one = decodeJsonText<DBPlace>(R"({"id":"a","future":"ignored"})");
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.value()->id, "a");
}

// What the document decoders say about a text: its JSON parsed first, then decoded.
template <class T>
std::string documentOutcome(const std::string& text) {
    // Parsing is a step of its own here, so broken JSON is reported before any field is looked at.
    // That order is what the single-pass decoder has to reproduce.
    auto document = platform::foundation::parseJsonText(text);
    if (!document.ok()) return "fail: " + document.error();
    auto decoded = T::fromJson(document.value());
    return decoded.ok() ? decoded.value()->toJson().dump() : "fail: " + decoded.error();
}

// Gives its outcome in the same form as documentOutcome, so the two can be compared as plain
// strings, whether they hold a record or a failure.
template <class T>
std::string onepassOutcome(const std::string& text) {
    auto decoded = decodeJsonText<T>(text);
    return decoded.ok() ? decoded.value()->toJson().dump() : "fail: " + decoded.error();
}

// Texts where reading in one pass could go its own way: failures in another order than the
// fields', repeated keys, broken JSON after a failure, failures deep in nested lists.
TEST(RecordJsonTest, OnePassDecodingAgreesWithTheDocumentDecoders) {
    // Made a std::string because the texts below are joined with +, which doesn't work on two
    // character pointers.
    const std::string stop = kStop;
    // The first text has two mistyped fields, sex and userName, so the decoders must agree on
    // which one to report. In the third, userName is first a number and then a string, so the
    // outcome depends on which of the two counts. The text lacking a comma and the one with
    // trailing words are broken after the bad sex: the document route fails in parsing, so the
    // single pass can't stop at the first type error but has to read on to the end.
    const std::vector<std::string> users = {
        R"({"sex":5,"userName":7,"places":[],"routes":[]})",
        R"({"routes":[],"places":[],"userName":"u","userName":"v"})",
        R"({"routes":[],"places":[],"userName":1,"userName":"v"})",
        R"({"routes":[],"places":[],"userName":"v","userName":null})",
        R"({"routes":[{"route":[)" + stop + R"(,{"type":"unknown"}]}],"places":[5],"userName":"u"})",
        R"({"places":[)" + stop + "," + stop +
            R"(],"routes":[{"route":[],"coordBounds":{"northeast":{"latitude":1}}}],"userName":"u"})",
        R"({"places":[],"routes":[{"route":[],"coordBounds":null,"rating":"high"}],"userName":"u"})",
        R"({"places":[],"routes":[],"userName":"u","favoriteTags":["a",["b"]],"unknown":{"deep":[[[{}]]]}})",
        R"({"places":[],"routes":[],"userName":"u","favoriteTags":null,"email":null})",
        R"({"sex":5,"places":[],"routes":[] "userName":"u"})",
        R"({"sex":5,"places":[],"routes":[],"userName":"u"} trailing)",
        R"([{"sex":5}])",
        R"("text")",
        "null",
    };
    for (const std::string& text : users) {
        SCOPED_TRACE(text);
        // No outcome is spelled out: the document decoder sets the standard, and its own results
        // are pinned by the tables above.
        EXPECT_EQ(onepassOutcome<DBUser>(text), documentOutcome<DBUser>(text));
    }
    // Numbers at the edges of their types: 9223372036854775808 is one more than a signed 64-bit
    // integer holds, -1.5e3 is a double in exponent form, 4.0 is whole but written as a fraction,
    // and 1e400 is too large for a double.
    const std::vector<std::string> numbers = {
        R"({"userName":"u","id":"i","phoneNumberConfirmed":true,"twoFactorEnabled":false,"lockoutEnabled":true,"accessFailedCount":9223372036854775808})",
        R"({"userName":"u","id":"i","phoneNumberConfirmed":true,"twoFactorEnabled":false,"lockoutEnabled":true,"accessFailedCount":-3,"birthDate":-1.5e3})",
        R"({"userName":"u","id":"i","phoneNumberConfirmed":1,"twoFactorEnabled":false,"lockoutEnabled":true,"accessFailedCount":4.0})",
        R"({"userName":"u","id":"i","phoneNumberConfirmed":true,"twoFactorEnabled":false,"lockoutEnabled":true,"accessFailedCount":1e400})",
    };
    for (const std::string& text : numbers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(onepassOutcome<DBSignUpResponse>(text), documentOutcome<DBSignUpResponse>(text));
    }
    // Two elements are bad, a number as coordinates at index 1 and none at index 2. The earlier
    // one must be reported.
    const std::string list = R"([{"coordinates":"1 2"},{"coordinates":5},{"id":"c"}])";
    auto places = decodeJsonArrayText<DBPlaceRouteResponse>(list);
    ASSERT_FALSE(places.ok());
    EXPECT_EQ(places.error(), "[1].coordinates: expected a string");
    // The extra bracket makes the text invalid JSON, and that outranks the bad element met before
    // it.
    EXPECT_EQ(decodeJsonArrayText<DBPlaceRouteResponse>(list + "]").error(), "not JSON");
}

}  // namespace
