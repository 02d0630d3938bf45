/*
 * Checks the rules that turn OpenStreetMap tags into catalogue tags, ratings and texts, then
 * checks the places file generated with the build. The rule tests pass small hand-written tag sets
 * straight to the rule functions and compare exact results. The tests of generated data read files
 * from paths given as macros, decode the places through the same record type the app uses, and
 * look at them one by one and as a whole. The tests share no state, so they can run in any order.
 */
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "SeedRules.h"
#include "geo/LatLng.h"
#include "model/DBPlace.h"
#include "model/Json.h"

namespace peregra::geo::seed {
namespace {

// Reads the whole file through its stream buffer. A file that cannot be opened gives an empty
// string rather than an error, so a wrong path shows up only in what the caller does with the
// text.
std::string readFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts at semicolons without trimming: "Food;Drinks" gives "Food" and "Drinks". An empty text
// gives no parts, and a semicolon at the very end adds no empty part.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ';');) parts.push_back(part);
    return parts;
}

TEST(SeedRulesTest, MapsKindsOfPlacesToCatalogueTags) {
    struct Case {
        OsmTags tags;
        // Compared as a vector, so the order of the tags counts as well as their presence.
        std::vector<std::string> expected;
    };
    // A place can earn two tags (a restaurant with bar=yes) or one tag from two signals (an
    // attraction that is also a castle). Hotels and banks earn none, and neither does the last
    // case, a restaurant without a name.
    const Case cases[] = {
        {{{"name", "A"}, {"amenity", "restaurant"}}, {"Food"}},
        {{{"name", "A"}, {"amenity", "cafe"}}, {"Coffee"}},
        {{{"name", "A"}, {"amenity", "pub"}}, {"Drinks"}},
        {{{"name", "A"}, {"amenity", "restaurant"}, {"bar", "yes"}}, {"Food", "Drinks"}},
        {{{"name", "A"}, {"amenity", "theatre"}}, {"Arts"}},
        {{{"name", "A"}, {"tourism", "museum"}}, {"Museum"}},
        {{{"name", "A"}, {"tourism", "artwork"}}, {"Arts"}},
        {{{"name", "A"}, {"tourism", "attraction"}, {"historic", "castle"}}, {"Sights"}},
        {{{"name", "A"}, {"leisure", "garden"}}, {"Sights"}},
        {{{"name", "A"}, {"tourism", "hotel"}}, {}},
        {{{"name", "A"}, {"amenity", "bank"}}, {}},
        {{{"amenity", "restaurant"}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(earnedTags(c.tags), c.expected) << c.tags.begin()->second;
}

TEST(SeedRulesTest, RatesBySignalsInTheData) {
    EXPECT_DOUBLE_EQ(ratingOf({{"name", "A"}, {"amenity", "cafe"}}), 6.0);
    // Opening hours, a website and a phone number together lift the named cafe from 6.0 to 7.5.
    EXPECT_DOUBLE_EQ(ratingOf({{"name", "A"},
                               {"amenity", "cafe"},
                               {"opening_hours", "Mo-Su 08:00-20:00"},
                               {"website", "https://a.example"},
                               {"phone", "+377 1"}}),
                     7.5);
    EXPECT_DOUBLE_EQ(ratingOf({{"name", "A"}, {"tourism", "museum"}, {"wikidata", "Q1"}}), 8.5);
    // Names in two other languages count once; one does not count.
    EXPECT_DOUBLE_EQ(ratingOf({{"name", "A"}, {"name:en", "A"}, {"leisure", "park"}}), 6.0);
    // The second foreign name lifts the park from 6.0 to 6.5, where a single one left it at 6.0.
    EXPECT_DOUBLE_EQ(ratingOf({{"name", "A"}, {"name:en", "A"}, {"name:ru", "А"}, {"leisure", "park"}}), 6.5);
    // Many signals at once must end at exactly 10, the top of the range that the generated places
    // are held to below.
    OsmTags everything{
        {"name", "A"},        {"tourism", "attraction"}, {"wikipedia", "fr:A"}, {"opening_hours", "24/7"},
        {"url", "u"},         {"contact:phone", "1"},    {"addr:street", "S"},  {"addr:housenumber", "1"},
        {"description", "d"}, {"heritage", "2"},         {"wheelchair", "no"},  {"name:en", "A"},
        {"name:it", "A"}};
    EXPECT_DOUBLE_EQ(ratingOf(everything), 10.0);
}

TEST(SeedRulesTest, WritesAddressDescriptionLimitationsAndContactsFromTheTags) {
    EXPECT_EQ(addressFromTags({{"addr:housenumber", "12"},
                               {"addr:street", "Rue Grimaldi"},
                               {"addr:postcode", "98000"},
                               {"addr:city", "Monaco"}}),
              "12 Rue Grimaldi, 98000 Monaco");
    // Without a house number and postcode no stray blank or comma may remain.
    EXPECT_EQ(addressFromTags({{"addr:street", "Rue Grimaldi"}, {"addr:city", "Monaco"}}),
              "Rue Grimaldi, Monaco");
    // A house number alone makes no address: the result is nullopt, not "12".
    EXPECT_EQ(addressFromTags({{"addr:housenumber", "12"}}), std::nullopt);

    // The semicolon list becomes prose: commas between the items, "and" before the last, and a
    // blank for the underscore in sea_food.
    EXPECT_EQ(describe({{"name", "U"}, {"amenity", "restaurant"}, {"cuisine", "italian;pizza;sea_food"}},
                       "Rue Basse"),
              "Restaurant on Rue Basse (cuisine: italian, pizza and sea food).");
    // With no street the "on ..." part drops out. The English name is added because it differs
    // from the name; the next case, where both are "G", leaves it out.
    EXPECT_EQ(
        describe({{"name", "Palais"}, {"historic", "castle"}, {"name:en", "Palace"}, {"start_date", "1215"}},
                 std::nullopt),
        "Historic castle. Dating from 1215. Known in English as Palace.");
    EXPECT_EQ(describe({{"name", "G"}, {"leisure", "park"}, {"name:en", "G"}}, "Avenue X"),
              "Public park on Avenue X.");

    EXPECT_EQ(
        limitationsOf({{"opening_hours", "Mo-Fr 10:00-18:00"}, {"wheelchair", "limited"}, {"fee", "yes"}}),
        "Opening hours: Mo-Fr 10:00-18:00; Limited wheelchair access; Admission charged");
    EXPECT_EQ(limitationsOf({{"name", "A"}}), std::nullopt);
    // Both spellings of a key are read, plain "phone" and prefixed "contact:website".
    EXPECT_EQ(
        contactsOf({{"phone", "+377 1"}, {"contact:website", "https://a.example"}, {"email", "a@a.example"}}),
        "+377 1; https://a.example; a@a.example");
    EXPECT_EQ(contactsOf({{"name", "A"}}), std::nullopt);
}

TEST(SeedPlacesTest, GeneratedPlacesDecodeAsTheAppsRecordsAndCoverTheCatalogue) {
    const auto places = decodeJsonArrayText<DBPlace>(readFile(PEREGRA_SEED_PLACES_FILE));
    // Fatal, because the lines below use the decoded list.
    ASSERT_TRUE(places.ok()) << places.error();
    ASSERT_GE(places->size(), 80u);
    ASSERT_LE(places->size(), 120u);

    std::map<std::string, std::string> russianOf;
    for (const auto& tag : catalogue()) russianOf[tag.english] = tag.russian;
    std::map<std::string, int> perTag;
    std::set<std::string> ids;
    // A place goes into the first list only when "Trending" is its first tag; the two lists are
    // compared after the loop.
    std::vector<double> trending, others;
    for (const auto& place : places.value()) {
        // Tests that the fields are present, not their values, so a rating of 0 passes here. It is
        // fatal because the rest of the loop dereferences these fields.
        ASSERT_TRUE(place->id && place->title && place->coordinates && place->rating && place->address &&
                    place->description && place->englishTags && place->tags)
            << place->toJson().dump();
        // insert reports false for an id already in the set, which exposes duplicates.
        EXPECT_TRUE(ids.insert(*place->id).second) << *place->id;
        const auto position = parseCoordinatesText(place->coordinates->text());
        ASSERT_TRUE(position) << place->coordinates->text();
        // A box around Monaco of roughly three kilometres each way, borders excluded.
        EXPECT_TRUE(position->lat > 43.723 && position->lat < 43.752 && position->lng > 7.405 &&
                    position->lng < 7.442)
            << *place->title;
        EXPECT_GE(*place->rating, 0);
        EXPECT_LE(*place->rating, 10);
        // The English and Russian lists name the same tags in the same order.
        const auto english = split(*place->englishTags), russian = split(*place->tags);
        // The sizes must match before the loop below uses one index for both lists.
        ASSERT_EQ(english.size(), russian.size()) << *place->title;
        ASSERT_FALSE(english.empty());
        for (std::size_t i = 0; i < english.size(); ++i) {
            // A tag outside the catalogue has no entry, so the map yields an empty string and the
            // comparison with a real Russian tag fails.
            EXPECT_EQ(russianOf[english[i]], russian[i]) << *place->title;
            ++perTag[english[i]];
        }
        (english.front() == "Trending" ? trending : others).push_back(*place->rating);
        // A description written from the data ("Pub on Quai Antoine 1er.") names the street of
        // the address, not another one nearby; the hand-kept ones begin with an article.
        const std::string& text = *place->description;
        // Both rfind calls with position 0 ask whether the text starts with the article. The last
        // condition keeps " on " within the first sentence; with no ". " at all, find gives npos,
        // which is greater than any position.
        if (const auto on = text.find(" on "); on != std::string::npos && text.rfind("A ", 0) != 0 &&
                                               text.rfind("The ", 0) != 0 && text.find(". ") > on) {
            // In "Pub on Quai Antoine 1er." the " on " is at 3, so the street starts at 7 and runs
            // up to the full stop. A "(" ends it too, as in "Restaurant on Rue Basse (cuisine:
            // ...".
            const std::string street = text.substr(on + 4, text.find_first_of(".(", on) - on - 4);
            // Stopping at "(" leaves a blank behind the street ("Rue Basse "), which is cut off
            // before the search in the address.
            EXPECT_NE(place->address->find(street.substr(0, street.find_last_not_of(' ') + 1)),
                      std::string::npos)
                << *place->title << ": " << text << " / " << *place->address;
        }
    }
    // A tag that no place carries is counted as 0 here and fails too.
    for (const auto& tag : catalogue()) EXPECT_GE(perTag[tag.english], 5) << tag.english;
    // Trending: the highest ratings of all.
    EXPECT_EQ(trending.size(), 12u);
    // The lowest Trending rating may equal the best of the others but not fall below it.
    EXPECT_GE(*std::min_element(trending.begin(), trending.end()),
              *std::max_element(others.begin(), others.end()));
}

TEST(SeedPlacesTest, TheReadableCopyInTheRepositoryIsCurrent) {
    // Compares the full texts, so a difference in a single blank or line ending fails as well.
    EXPECT_EQ(readFile(PEREGRA_SEED_SUMMARY_COPY), readFile(PEREGRA_SEED_SUMMARY_FILE))
        << "server/data/places.md differs from what the build generates: "
           "cmake --build build --target peregra_seed_places_copy";
}

}  // namespace
}  // namespace peregra::geo::seed
