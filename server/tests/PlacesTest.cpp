/*
 * Starts a test server and asks it for places by page, by tag and by title, comparing both the ids
 * and their order. The helpers pageIds and searchIds go through the app's own client calls and
 * reduce the outcome to a list of ids, while exchange sends plain requests where a status code or
 * the JSON itself matters. The last test needs no server: it builds a PlaceCatalogue from three
 * records and checks title matching on it directly.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "ServerFixture.h"
#include "api/CallSupport.h"
#include "api/RouteServerCalls.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "platform/net/HttpClient.h"

using namespace peregra;
using namespace peregra::test;

namespace {

PEREGRA_ON_EACH_BACKEND(PlacesPage);
PEREGRA_ON_EACH_BACKEND(PlacesSearch);

template <class T>
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<T>>& places) {
    std::vector<std::string> ids;
    // A place without an id still takes its slot as "-", so a missing id shows up as a difference
    // in the comparison instead of throwing.
    for (const auto& place : places) ids.push_back(place->id.value_or("-"));
    return ids;
}

std::vector<std::string> pageIds(const std::string& base, std::int64_t position) {
    auto outcome = awaitCompletion<CallOutcome<std::vector<std::shared_ptr<DBPlace>>>>([&](auto done) {
        fetchPlacesPage(platform::net::HttpClient::shared(), callSupport::serverAddress(base), position,
                        done);
    });
    EXPECT_TRUE(outcome && outcome->succeeded()) << (outcome ? outcome->description : "");
    // An empty page is a valid result in these tests, so a call that gave no value must not look
    // like one: it returns the single entry "failed", which equals no expected list.
    return outcome && outcome->value ? idsOf(*outcome->value) : std::vector<std::string>{"failed"};
}

TEST_P(PlacesPage, PagesThroughTheCatalogueInItsOrder) {
    RunningServer server(database());
    const std::vector<std::string> all = {"p-casino",    "p-museum", "p-palace", "p-cafe",
                                          "p-cathedral", "p-port",   "p-bar",    "p-garden"};
    EXPECT_EQ(pageIds(server.baseURL(), 1), all);
    // Positions count from 1, so in this catalogue of eight places position 7 gives the seventh
    // and eighth.
    EXPECT_EQ(pageIds(server.baseURL(), 7), (std::vector<std::string>{"p-bar", "p-garden"}));
    // A position past the end is a success with an empty list, both just after the last place (9)
    // and far beyond it (21).
    EXPECT_TRUE(pageIds(server.baseURL(), 9).empty());
    EXPECT_TRUE(pageIds(server.baseURL(), 21).empty());

    // The path holds the count first and then the position: 3/2 asks for three places from the
    // second on, so the page starts at p-museum.
    auto raw = exchange("GET", server.baseURL() + "/api/places/3/2");
    EXPECT_EQ(raw.statusCode, 200);
    const auto page = nlohmann::json::parse(raw.body);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0]["id"], "p-museum");
    EXPECT_EQ(page[0]["title"], "Musée océanographique");
    EXPECT_EQ(page[0]["tags"], "музей;достопримечательности");
}

TEST_P(PlacesPage, RefusesMalformedPageValues) {
    RunningServer server(database());
    // The paths cover a count of 0 and one above the limit, positions of 0 and below, a fraction,
    // a word, and a number too large for 64 bits. None may be clamped or rounded to a usable page.
    for (const char* path :
         {"/api/places/0/1", "/api/places/20/0", "/api/places/101/1", "/api/places/20/-1",
          "/api/places/20/1.5", "/api/places/x/1", "/api/places/20/99999999999999999999"}) {
        SCOPED_TRACE(path);
        auto raw = exchange("GET", server.baseURL() + path);
        EXPECT_EQ(raw.statusCode, 400);
        EXPECT_EQ(errorTexts(raw.body).size(), 1u) << raw.body;
    }
}

std::vector<std::string> searchIds(bool byTag, const std::string& base, const std::string& text) {
    auto outcome = awaitCompletion<CallOutcome<PlaceResponses>>([&](auto done) {
        if (byTag) {
            fetchPlacesByTag(platform::net::HttpClient::shared(), callSupport::serverAddress(base), text,
                             done);
        } else {
            fetchPlacesByTitle(platform::net::HttpClient::shared(), callSupport::serverAddress(base), text,
                               done);
        }
    });
    EXPECT_TRUE(outcome && outcome->succeeded()) << (outcome ? outcome->description : "");
    // As in pageIds, "failed" keeps a failed search apart from one that finds nothing, which
    // several cases expect.
    return outcome && outcome->value ? idsOf(*outcome->value) : std::vector<std::string>{"failed"};
}

TEST_P(PlacesSearch, FindsByTagAndByTitleBestRatedFirst) {
    RunningServer server(database());
    struct Case {
        bool byTag;
        std::string text;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {true, "Trending", {"p-casino", "p-garden"}},
        {true, "sights", {"p-casino", "p-museum", "p-garden", "p-palace", "p-cathedral", "p-port"}},
        {true, "food", {"p-cafe", "p-bar"}},
        {true, "museum", {"p-museum"}},
        {true, "nothing-of-the-kind", {}},
        {false, "CAFÉ", {"p-cafe"}},
        {false, "cafe", {"p-cafe"}},
        {false, "musee oceanographique", {"p-museum"}},
        {false, "MUSÉE OCÉANO", {"p-museum"}},
        {false, "Muse\u0301e", {"p-museum"}},
        {false, "cathedrale", {"p-cathedral"}},
        {false, "de ", {"p-casino", "p-cathedral", "p-cafe"}},
        {false, "N'B", {"p-bar"}},
        {false, "a/b", {}},
        {false, "Москва", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(searchIds(c.byTag, server.baseURL(), c.text), c.ids);
    }
}

}  // namespace

namespace {

TEST(PlaceCatalogue, MatchesTitlesRegardlessOfDiacriticsInLatinAndCyrillic) {
    std::vector<std::string> skipped;
    const auto catalogue = server::PlaceCatalogue::fromRecords(
        {R"({"id": "yolka", "coordinates": "1 2", "title": "Ёлочный базар"})",
         R"({"id": "hedgehog", "coordinates": "1 3", "title": "Кафе «Ёжик»"})",
         R"({"id": "zurich", "coordinates": "1 4", "title": "Zürich Straße"})"},
        skipped);
    // A record that was skipped on reading would make the searches below fail for a misleading
    // reason, so the test stops here.
    ASSERT_TRUE(skipped.empty());
    const auto ids = [&](const std::string& text) {
        std::vector<std::string> found;
        for (const auto& place : catalogue.withTitleContaining(text)) found.push_back(place["id"]);
        return found;
    };
    // Ё and Е count as one letter in either case. The text is sought as one piece: "ежи" occurs in
    // one title and "базар" in another, so "ежи базар" finds neither.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"елочный", {"yolka"}}, {"ЁЛОЧ", {"yolka"}},    {"ежик", {"hedgehog"}}, {"ЕЖИК", {"hedgehog"}},
        {"zurich", {"zurich"}}, {"ZÜRICH", {"zurich"}}, {"базар", {"yolka"}},   {"ежи базар", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ids(text), expected);
    }
}

}  // namespace
