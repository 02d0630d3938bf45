#include <gtest/gtest.h>

#include "StoreTestEnvironment.h"
#include "model/DBPlace.h"
#include "model/PlaceRoute.h"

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
    place.feedbacks = std::vector<std::string>{"grand", "", "loud"};
    place.limitations = "6+";
    place.pictureLink = "https://example.org/b.jpg";
    place.source = "server";
    place.dateTime = "2021-05-05";
    auto stop = fromPlaceModel(manager().insertPlaceModel(place));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->type, "unknown");
    EXPECT_EQ(stop->id, "55.76 37.6186");
    EXPECT_EQ(stop->title, "Bolshoi");
    EXPECT_EQ(stop->address, "Theatre Sq 1");
    EXPECT_EQ(stop->coordinates, PlaceCoordinates::fromText("55.76 37.6186"));  // its text is the id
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
        model.setFeedbacks(c.text);
        auto stop = fromPlaceModel(model);
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->feedbacks, c.pieces);
    }
}

TEST_F(StopConstructionTest, PlaceWithoutCoordinatesOrIdGivesNothing) {
    DBPlace noCoordinates;
    noCoordinates.id = "1";
    DBPlace noId;
    noId.coordinates = PlaceCoordinates::fromText("1.0 2.0");
    EXPECT_EQ(fromPlaceModel(manager().insertPlaceModel(noCoordinates)), nullptr);
    EXPECT_EQ(fromPlaceModel(manager().insertPlaceModel(noId)), nullptr);
}

TEST_F(StopConstructionTest, TagBecomesACategoryStop) {
    auto stop = fromTagModel(manager().insertTagModel("музей", "Museum", "", "museum_tag"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->type, "category");
    EXPECT_EQ(stop->id, "музей");
    EXPECT_EQ(stop->title, "Museum");
    EXPECT_EQ(stop->description, "");
    EXPECT_EQ(stop->pictureLink, "museum_tag");
    EXPECT_EQ(stop->trueType, "Tag");
    EXPECT_EQ(stop->trueID, "None");
    EXPECT_EQ(stop->address, std::nullopt);
    EXPECT_EQ(stop->coordinates, std::nullopt);
    EXPECT_EQ(stop->rating, std::nullopt);

    EXPECT_EQ(fromTagModel(manager().insertTagModel(std::nullopt, "Lost", std::nullopt, std::nullopt)),
              nullptr);
}

}  // namespace
}  // namespace peregra::test
