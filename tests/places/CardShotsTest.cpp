// Renders the cards offscreen to a picture for a person to look at (see support/Screenshots.h).
#include <gtest/gtest.h>

#include <QLabel>

#include "PlaceTestEnvironment.h"
#include "model/DBRoute.h"
#include "places/PlaceCardViewCell.h"
#include "places/RouteCardViewCell.h"
#include "places/UserInfoTableViewCell.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/Screenshots.h"

namespace peregra {
namespace {

// Rows 0 to 5 are place cards, rows 6 and 7 route cards and row 8 a user info cell. The row count,
// the heights and the cell builder each spell out this split, so a new sample row means changing
// them together.
class ShotSource : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return 9; }
    double heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath path) override {
        if (path.row < 6) return PlaceCardViewCell::height;
        return path.row < 8 ? RouteCardViewCell::height : UserInfoTableViewCell::height;
    }
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView&, platform::ui::IndexPath path) override {
        using test::PlacesTest;
        // One sample place card. A null `picture` or an empty `rating` means the row does without
        // it.
        struct Stop {
            const char* type;
            const char* title;
            std::optional<double> rating;
            const char* picture;
            const char* description;
        };
        // Indexed by row, so the six entries must match the `path.row < 6` checks here and in the
        // heights. The ratings run from 0 and 0.5 up to 10, and the tag has none.
        const Stop stops[] = {
            {"PlaceModel", "State Tretyakov Gallery", 9.8, nullptr,
             "The foremost depository of Russian fine art in the world, with icons, portraits and the "
             "avant-garde "
             "of the twentieth century in two buildings."},
            {"PlaceModel", "Gorky Park", 10, nullptr,
             "Riverside park with gardens, a pier and summer cinema"},
            {"GooglePlace", "Coffee on the corner", 0, nullptr, "Picked on the map"},
            {"PlaceModel", "Old Arbat", 4.2, nullptr, "A pedestrian street of the old town"},
            {"Tag", "Museum", std::nullopt, "museum_tag", "Any museum on the way"},
            {"PlaceModel", "Closed pavilion", 0.5, nullptr, "Rated low by visitors"},
        };
        if (path.row < 6) {
            const Stop& s = stops[path.row];
            auto place = std::make_shared<PlaceRoute>();
            // Wrapped in std::string because == on two char pointers would compare addresses, not
            // text.
            place->type = std::string(s.type) == "Tag" ? "category" : "unknown";
            place->trueType = s.type;
            place->title = s.title;
            place->rating = s.rating;
            place->description = s.description;
            // The tag gets an empty optional, not an empty string. Spelling out the optional type
            // in one branch lets the literal in the other convert to it.
            place->address =
                std::string(s.type) == "Tag" ? std::optional<std::string>() : "Moscow, Krymsky Val, 10";
            // Building a std::string from a null pointer is undefined, hence the check; without a
            // picture the link stays as PlaceRoute initialises it.
            if (s.picture) place->pictureLink = s.picture;
            auto card = std::make_unique<PlaceCardViewCell>(platform::net::HttpClient::shared());
            card->configure(*place);
            return card;
        }
        if (path.row < 8) {
            DBRoute route;
            for (const char* title : {"Red Square", "Zaryadye", "Gorky Park"}) {
                auto stop = std::make_shared<PlaceRoute>();
                stop->title = title;
                route.route.push_back(stop);
            }
            // Row 7 keeps the rating a new DBRoute starts with, so the two route cards differ in
            // their rating alone.
            if (path.row == 6) route.rating = 8;
            auto card = std::make_unique<RouteCardViewCell>();
            card->configure(route);
            return card;
        }
        // Row 8, the one left over by the two checks above.
        auto cell = std::make_unique<UserInfoTableViewCell>();
        cell->ui.title->setText("First name");
        cell->ui.property->setText("Anna");
        return cell;
    }
};

using CardShotsTest = test::PlacesTest;

TEST_F(CardShotsTest, RenderCards) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    // Declared before the table so that it is destroyed after it: the table is given its address
    // as both data source and delegate.
    ShotSource source;
    platform::ui::TableView table;
    table.setDataSource(&source);
    table.setDelegate(&source);
    table.setSize(390, 844);
    table.show();
    EXPECT_TRUE(test::saveShot(table, *directory, "cards"));
}

}  // namespace
}  // namespace peregra
