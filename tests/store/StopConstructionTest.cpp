/*
 * Checks how a stored place or tag becomes a stop of a route. A test inserts a record through the
 * store manager, passes the returned model to fromPlaceModel or fromTagModel and compares the stop
 * with what went in; one test also looks at the database file over a second connection. The
 * fixture empties the store before each test, so the row counts taken on disk concern only the
 * rows that test inserted.
 */
#include <gtest/gtest.h>

#include "StoreTestEnvironment.h"
#include "model/DBPlace.h"
#include "model/PlaceRoute.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

using StopConstructionTest = StoreTest;

TEST_F(StopConstructionTest, CachedPlaceBecomesAPlaceStop) {
    DBPlace place;
    place.id = "42";
    place.title = "Bolshoi";
    place.coordinates = PlaceCoordinates::fromText("55.76 37.6186");
    place.address = "Theatre Sq 1";
    place.description = "Opera and ballet";
    place.contacts = "+7 495";
    place.englishTags = "arts";
    place.tags = "искусство";
    // The empty middle entry has to come back in its place, so a split that dropped empty pieces
    // would fail here.
    place.feedbacks = std::vector<std::string>{"grand", "", "loud"};
    place.limitations = "6+";
    place.pictureLink = "https://example.org/b.jpg";
    place.source = "server";
    place.dateTime = "2021-05-05";
    auto stop = fromPlaceModel(manager().insertPlaceModel(place));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->type, "unknown");
    // A stop is identified by its position text; the place's own id "42" travels in trueID
    // instead.
    EXPECT_EQ(stop->id, "55.76 37.6186");
    EXPECT_EQ(stop->title, "Bolshoi");
    EXPECT_EQ(stop->address, "Theatre Sq 1");
    EXPECT_EQ(stop->coordinates, PlaceCoordinates::fromText("55.76 37.6186"));  // its text is the id
    // The place was inserted with the source "server", yet the stop carries none.
    EXPECT_EQ(stop->source, std::nullopt);
    EXPECT_EQ(stop->tags, "искусство");
    EXPECT_EQ(stop->englishTags, "arts");
    EXPECT_EQ(stop->description, "Opera and ballet");
    EXPECT_EQ(stop->contacts, "+7 495");
    EXPECT_EQ(stop->rating, std::nullopt) << "the store's -1 is no rating";
    EXPECT_EQ(stop->limitations, "6+");
    EXPECT_EQ(stop->dateTime, "2021-05-05");
    EXPECT_EQ(stop->feedbacks, (std::vector<std::string>{"grand", "", "loud"}));
    EXPECT_EQ(stop->pictureLink, "https://example.org/b.jpg");
    EXPECT_EQ(stop->trueType, "PlaceModel");
    EXPECT_EQ(stop->trueID, "42");
}

TEST_F(StopConstructionTest, FeedbacksTextSplitsAtEverySemicolon) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::vector<std::string>> pieces;
    };
    // Each semicolon adds a piece, so "a;;b" with two gives three. An empty text still gives one
    // empty piece, and only an absent text gives no list.
    const Case cases[] = {
        {"a;;b", std::vector<std::string>{"a", "", "b"}},
        {"", std::vector<std::string>{""}},
        {";", std::vector<std::string>{"", ""}},
        {"one", std::vector<std::string>{"one"}},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        DBPlace place;
        place.id = "1";
        place.coordinates = PlaceCoordinates::fromText("1.0 2.0");
        PlaceModel model = manager().insertPlaceModel(place);
        // Sets the raw text on the model, so the split is tested on exactly this spelling and not
        // on a list given at insertion.
        model.setFeedbacks(c.text);
        auto stop = fromPlaceModel(model);
        // ASSERT leaves the test at once on a null stop, which keeps the line below from
        // dereferencing it.
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->feedbacks, c.pieces);
    }
}

// Each place lacks just one of the two fields, so either gap alone must be enough to give null.
TEST_F(StopConstructionTest, PlaceWithoutCoordinatesOrIdGivesNothing) {
    DBPlace noCoordinates;
    noCoordinates.id = "1";
    DBPlace noId;
    noId.coordinates = PlaceCoordinates::fromText("1.0 2.0");
    EXPECT_EQ(fromPlaceModel(manager().insertPlaceModel(noCoordinates)), nullptr);
    EXPECT_EQ(fromPlaceModel(manager().insertPlaceModel(noId)), nullptr);
}

TEST_F(StopConstructionTest, APositionAndAMissingRatingAreStoredAsWrittenAndReadAsValues) {
    // The server's own spelling of a position is its key for the place: stored and handed on
    // as it came; the missing rating is the store's -1 on disk and none above the store.
    DBPlace place;
    place.id = "p1";
    // The trailing zeros and the double space would be lost if the text were rebuilt from the
    // parsed numbers, so they show that the spelling itself is kept.
    place.coordinates = PlaceCoordinates::fromText("55.7539000  37.6200");
    PlaceModel model = manager().insertPlaceModel(place);
    // The raw connection sees only what has been written to the file, so the save has to come
    // before the query.
    manager().saveContext();
    RawDatabase disk(container().storeURL());
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel WHERE coordinates = '55.7539000  37.6200' "
                           "AND rating = -1"),
              1);
    ASSERT_TRUE(model.coordinates().has_value());
    // The same text read as numbers: "55.7539000" is 55.7539 and "37.6200" is 37.62.
    EXPECT_EQ(model.coordinates()->coordinate(), (platform::maps::Coordinate{55.7539, 37.62}));
    EXPECT_EQ(model.rating(), std::nullopt);
    auto stop = fromPlaceModel(model);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->id, "55.7539000  37.6200");
    EXPECT_EQ(stop->rating, std::nullopt);

    // A rating of 0 is a rating; none goes back to -1.
    model.setRating(0.0);
    // Zero must stay apart from the missing rating, which a check for a "falsy" value would mix
    // up.
    EXPECT_EQ(model.rating(), 0.0);
    model.setRating(std::nullopt);
    manager().saveContext();
    // The one place of this test is the only row, so a count of 1 means its rating went back to
    // -1.
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel WHERE rating = -1"), 1);

    // A stored text that is no position leaves the place out of a route rather than misplacing it.
    model.object()->setText(PlaceModel::Key::coordinates, "north of here");
    EXPECT_EQ(model.coordinates(), std::nullopt);
    EXPECT_EQ(fromPlaceModel(model), nullptr);
}

TEST_F(StopConstructionTest, TagBecomesACategoryStop) {
    // The four arguments come out as the stop's id, title, description and pictureLink, in that
    // order.
    auto stop = fromTagModel(manager().insertTagModel("музей", "Museum", "", "museum_tag"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->type, "category");
    EXPECT_EQ(stop->id, "музей");
    EXPECT_EQ(stop->title, "Museum");
    EXPECT_EQ(stop->description, "");
    EXPECT_EQ(stop->pictureLink, "museum_tag");
    EXPECT_EQ(stop->trueType, "Tag");
    // The true id of a tag is the text "None", not an absent value.
    EXPECT_EQ(stop->trueID, "None");
    EXPECT_EQ(stop->address, std::nullopt);
    EXPECT_EQ(stop->coordinates, std::nullopt);
    EXPECT_EQ(stop->rating, std::nullopt);

    // A tag without an id gives no stop, even when it has a title.
    EXPECT_EQ(fromTagModel(manager().insertTagModel(std::nullopt, "Lost", std::nullopt, std::nullopt)),
              nullptr);
}

}  // namespace
}  // namespace peregra::test
