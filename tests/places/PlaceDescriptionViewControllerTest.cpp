// The place description as a user meets it: pushed on the search tab's stack inside the main
// tab bar, with a profile double that holds the signed-in user.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>

#include "BrowsingTestEnvironment.h"
#include "places/CollapsingView.h"
#include "places/PlaceDetailCell.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "support/DiagnosticLines.h"
#include "support/KeepAfterClosing.h"
#include "support/RecordBuilders.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::StubAnswer;

// Two calls with the same id give separate records of the same place, which is how the tests check
// that places are matched by id and not by pointer or title.
std::shared_ptr<PlaceRoute> serverPlace(const std::string& id, const std::string& title = "Red Square") {
    return test::placeStop(title, PlaceTypes::PlaceModel, "55.75 37.62", id);
}

class DescriptionTest : public test::BrowsingTest {
protected:
    // The base class must be set up first, as it provides the server. The empty first page is
    // registered before open(), because the search list asks for it as soon as it appears.
    void SetUp() override {
        BrowsingTest::SetUp();
        server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
        open();
    }

    // Opens a new description screen for `place`, as every caller does.
    PlaceDescriptionViewController* show(std::shared_ptr<PlaceRoute> place) {
        auto* screen = new PlaceDescriptionViewController(services);
        // The place is set before the push, since the screen fills its rows, header and buttons
        // from it while it appears. The returned pointer is for use while the screen is on the
        // stack.
        screen->placeRoute = std::move(place);
        searchStack->pushViewController(screen, false);
        drainEvents();
        return screen;
    }
    // Leaves the tab and comes back: the screen disappears and appears again->
    void switchAwayAndBack() {
        tabs->userSelectTab(PeregraTabBarViewController::editorTab);
        // Events run after each switch, so the screen really goes through disappearing before it
        // appears again.
        drainEvents();
        tabs->userSelectTab(PeregraTabBarViewController::searchTab);
        drainEvents();
    }
    // Puts a user with no favourites into the profile double. Tests that need a user call this
    // before show(), so that the heart is set up for somebody signed in.
    void signIn() {
        profile->signedIn = std::make_shared<DBUser>();
        profile->signedIn->userName = "anna";
        profile->signedIn->token = "token";
    }
    // The rows are, from 0: title, address, description, limitations and tags.
    static PlaceDetailCell& row(PlaceDescriptionViewController& screen, int index) {
        auto* cell = dynamic_cast<PlaceDetailCell*>(
            screen.placeDescriptionView->tableView->cellForRowAtIndexPath({0, index}));
        EXPECT_NE(cell, nullptr) << "row " << index;
        return *cell;
    }
};

TEST_F(DescriptionTest, TheAddButtonIsEnabledExactlyWhileThePlaceIsNotInTheRoute) {
    auto place = serverPlace("p1");
    tabs->routePlaces->route = {serverPlace("p1")};  // an equal stop, not the same record
    auto screen = show(place);
    EXPECT_FALSE(screen->addButton->isEnabled());
    // The screen and the tab bar must work on one and the same route object, otherwise a change in
    // the editor would not reach this screen.
    EXPECT_EQ(screen->routePlaces, tabs->routePlaces);

    // Removed in the route places editor while the screen waits on its tab.
    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    drainEvents();
    editor->tableView().setEditing(true, false);
    // Calls the editor's own handler with the arguments of a delete on its first row, instead of
    // imitating the gesture.
    editor->commitEditingStyle(editor->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
    ASSERT_TRUE(tabs->routePlaces->route.empty());
    tabs->userSelectTab(PeregraTabBarViewController::searchTab);
    drainEvents();
    // The button is brought up to date when the screen appears again; nothing else has happened to
    // the screen since the removal.
    EXPECT_TRUE(screen->addButton->isEnabled());
}

TEST_F(DescriptionTest, AddAppendsThePlaceReloadsTheEditorAndLeaves) {
    switchAwayAndBack();  // the editor has loaded
    auto place = serverPlace("p1");
    auto screen = show(place);
    test::KeepAfterClosing keep;  // its button is read after it has left
    // The filter goes in before the button is pressed, because the press itself makes the screen
    // leave.
    screen->installEventFilter(&keep);
    ASSERT_TRUE(screen->addButton->isEnabled());
    screen->addButton->trigger();
    drainEvents();
    ASSERT_EQ(tabs->routePlaces->route.size(), 1U);
    // This compares pointers: the route receives the very record the screen was given, not a copy.
    EXPECT_EQ(tabs->routePlaces->route[0], place);
    EXPECT_FALSE(screen->addButton->isEnabled());
    EXPECT_EQ(searchStack->topViewController(), search);
    // The editor had loaded while the route was empty, so one row proves that adding made it
    // reload.
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(0), 1);
}

// Each press must turn the icon, isFavorite and the user's list together. Leaving and coming back
// in between checks that the screen reads the same state from the list again.
TEST_F(DescriptionTest, TheHeartAlwaysShowsWhatTheNextPressSends) {
    signIn();
    auto place = serverPlace("p1");
    auto screen = show(place);
    EXPECT_TRUE(screen->likeButton->isEnabled());
    EXPECT_EQ(screen->likeButton->image().name(), "heart");
    EXPECT_FALSE(screen->isFavorite);

    screen->likeButton->trigger();
    EXPECT_EQ(screen->likeButton->image().name(), "heart_filled");
    EXPECT_TRUE(screen->isFavorite);
    ASSERT_EQ(profile->signedIn->places.size(), 1U);

    // Back on the same screen: still filled, and the next press removes.
    switchAwayAndBack();
    EXPECT_EQ(screen->likeButton->image().name(), "heart_filled");
    EXPECT_TRUE(screen->isFavorite);
    screen->likeButton->trigger();
    EXPECT_EQ(screen->likeButton->image().name(), "heart");
    EXPECT_TRUE(profile->signedIn->places.empty());
    switchAwayAndBack();
    EXPECT_EQ(screen->likeButton->image().name(), "heart");
    EXPECT_FALSE(screen->isFavorite);

    // A new screen for the same place, after another screen made it a favourite.
    searchStack->popViewController(false);
    drainEvents();
    // The stored favourite has another title and is another record, so only its id can make the
    // new screen show a filled heart and the next press remove it.
    profile->signedIn->places.push_back(serverPlace("p1", "Red Square again"));
    auto again = show(serverPlace("p1"));
    EXPECT_EQ(again->likeButton->image().name(), "heart_filled");
    again->likeButton->trigger();
    EXPECT_TRUE(profile->signedIn->places.empty());

    using Update = std::pair<std::string, PlaceUpdate>;
    // The order is the point: the first screen adds and then removes, and the second screen's only
    // press is a removal.
    EXPECT_EQ(profile->updates, (std::vector<Update>{{"p1", PlaceUpdate::addplace},
                                                     {"p1", PlaceUpdate::removeplace},
                                                     {"p1", PlaceUpdate::removeplace}}));
}

TEST_F(DescriptionTest, WithNobodySignedInTheHeartIsDisabledAndSendsNothing) {
    auto screen = show(serverPlace("p1"));
    EXPECT_FALSE(screen->likeButton->isEnabled());
    EXPECT_EQ(screen->favoritePlaces(), nullptr);
    // Calls the handler directly, past the disabled button, so the handler itself has to check for
    // a user.
    screen->likeButtonPressed();  // even when reached some other way
    EXPECT_TRUE(profile->updates.empty());
    EXPECT_EQ(screen->likeButton->image().name(), "heart");
    EXPECT_TRUE(screen->addButton->isEnabled());  // adding needs no user
}

// Missing values are not all treated alike: an absent address stays an empty line, while an empty
// description and the limitations become "No information" in gray. Tags get a space after each
// semicolon.
TEST_F(DescriptionTest, TheFiveRowsShowTheDetailsWithFallbacksAsPlainText) {
    auto place = serverPlace("p1", "<b>Bar</b> & <i>grill</i>");
    place->address = std::nullopt;
    place->description = "";
    place->englishTags = "Art;History;Музеи";
    auto screen = show(place);
    ui::TableView& table = *screen->placeDescriptionView->tableView;
    ASSERT_EQ(table.numberOfRowsInSection(0), 5);
    EXPECT_FALSE(table.isScrollEnabled());

    struct Expected {
        const char* caption;
        // Null and "" are different expectations: null wants the detail label hidden, "" wants it
        // present but empty.
        const char* detail;  // null: no detail line
        bool gray;
    };
    const Expected rows[] = {
        {"<b>Bar</b> & <i>grill</i>", nullptr, false}, {"Address", "", false},
        {"Description", "No information", true},       {"Limitations", "No information", true},
        {"Tags", "Art; History; Музеи", false},
    };
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        PlaceDetailCell& cell = row(*screen, r);
        EXPECT_EQ(cell.textLabel->text(), rows[r].caption);
        EXPECT_EQ(cell.textLabel->shownText(), rows[r].caption);  // drawn as it stands, never as markup
        if (rows[r].detail == nullptr) {
            EXPECT_TRUE(cell.detailTextLabel->isHidden());
        } else {
            EXPECT_EQ(cell.detailTextLabel->text(), rows[r].detail);
            // Comparing two booleans checks both directions: a fallback must be gray, and a real
            // value must not be.
            EXPECT_EQ(cell.detailTextLabel->textColor() == QColor(142, 142, 147), rows[r].gray);
        }
    }
    EXPECT_TRUE(row(*screen, 0).textLabel->bold());
    EXPECT_EQ(screen->placeDescriptionView->imageTitle->text(), "<b>Bar</b> & <i>grill</i>");
    EXPECT_EQ(screen->placeDescriptionView->imageView->image().name(), "Background");

    // A tap on a row must not leave it selected, as the rows only show text.
    table.userTapRow({0, 2});
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
}

// The description has 600 characters, while the limitations row holds just the short fallback and
// so serves as the measure of an ordinary row.
TEST_F(DescriptionTest, ALongDescriptionGrowsItsRowInsteadOfBeingCut) {
    auto place = serverPlace("p1");
    std::string words;
    for (int n = 0; n < 120; ++n) words += "walk ";
    place->description = words;
    auto screen = show(place);
    ui::TableView& table = *screen->placeDescriptionView->tableView;
    EXPECT_GT(table.rectForRowAtIndexPath({0, 2}).height(), table.rectForRowAtIndexPath({0, 3}).height() * 2);
}

TEST_F(DescriptionTest, APickedPlaceShowsTheMapHeaderAndBothButtonsDisabled) {
    // With a user signed in, the disabled heart can only come from the kind of place.
    signIn();
    auto picked =
        test::placeStop("Bench", PlaceTypes::GooglePlace, "55.75 37.62", "point:55.750000,37.620000");
    auto screen = show(picked);
    CollapsingView& header = *screen->placeDescriptionView;
    EXPECT_TRUE(header.gMapView->isVisible());
    ASSERT_NE(header.mapView, nullptr);
    EXPECT_TRUE(header.mapView->isVisible());
    EXPECT_NEAR(header.mapView->camera().target.latitude, 55.75, 1e-9);
    EXPECT_NEAR(header.mapView->camera().target.longitude, 37.62, 1e-9);
    EXPECT_EQ(header.mapView->camera().zoom, 15);
    ASSERT_EQ(header.mapView->markers().size(), 1U);
    EXPECT_NEAR(header.mapView->markers()[0]->position.latitude, 55.75, 1e-12);
    // The map is a still picture of the place, so scrolling and zooming are off.
    EXPECT_FALSE(header.mapView->settings().scrollGestures);
    EXPECT_FALSE(header.mapView->settings().zoomGestures);
    EXPECT_FALSE(header.imageView->isVisible());
    EXPECT_FALSE(header.blackFooterImageView->isVisible());
    EXPECT_FALSE(screen->addButton->isEnabled());
    EXPECT_FALSE(screen->likeButton->isEnabled());
    EXPECT_FALSE(searchStack->navigationBar().isTransparent());
}

// The coordinates text cannot be read as two numbers. The map area is still shown, but no map view
// is created in it, so code using mapView has to expect null.
TEST_F(DescriptionTest, APickedPlaceWithoutTwoNumbersForCoordinatesShowsAPlainArea) {
    auto picked = test::placeStop("Somewhere", PlaceTypes::GooglePlace, "north of here", "point:x");
    auto screen = show(picked);
    EXPECT_TRUE(screen->placeDescriptionView->gMapView->isVisible());
    EXPECT_EQ(screen->placeDescriptionView->mapView, nullptr);
}

TEST_F(DescriptionTest, ServerPlacesMakeTheBarTransparentUntilTheyLeave) {
    auto screen = show(serverPlace("p1"));
    // The bar belongs to the whole stack, not to this screen. Whatever the screen changes on it
    // must be put back on leaving, or the list below would get a transparent bar too.
    ui::NavigationBar& bar = searchStack->navigationBar();
    EXPECT_TRUE(bar.isTransparent());
    EXPECT_TRUE(bar.isTranslucent());
    EXPECT_EQ(screen->addButton->tintColor(), QColor(Qt::white));
    EXPECT_EQ(screen->likeButton->tintColor(), QColor(Qt::white));
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 2U);
    searchStack->popViewController(false);
    drainEvents();
    EXPECT_FALSE(bar.isTransparent());
    EXPECT_FALSE(bar.shadowImage().has_value());
}

TEST_F(DescriptionTest, AnUnknownKindIsReportedAndShowsNoHeader) {
    // The collector has to exist before the screen is shown, since the message is written while
    // the screen appears.
    test::DiagnosticLines lines;
    // A tag stop is neither a server place nor a picked one, so no header fits it.
    auto odd = test::tagStop("музей", "Museum");
    auto screen = show(odd);
    EXPECT_NE(std::find(lines.lines().begin(), lines.lines().end(), "UNKNOWN OBJECT TO SHOW DESCRIPTION"),
              lines.lines().end());
    EXPECT_FALSE(screen->placeDescriptionView->imageView->isVisible());
    EXPECT_FALSE(screen->addButton->isEnabled());
}

TEST_F(DescriptionTest, OnlyAnImageAnswerReplacesTheBackgroundPicture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(6, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    server.answerTarget("/good.png", StubAnswer{200, "image/png", png.toStdString(), {}, {}, false});
    server.answerTarget("/bad.png", StubAnswer{200, "image/png", "not a picture", {}, {}, false});
    for (const auto& [path, accepted] : {std::pair{"/bad.png", false}, std::pair{"/good.png", true}}) {
        SCOPED_TRACE(path);
        auto place = serverPlace("p1");
        place->pictureLink = server.baseURL() + path;
        // Opening the search list has already made requests, so the wait below looks for an
        // increase and not for a fixed number.
        const std::size_t before = server.requestCount();
        auto screen = show(place);
        ASSERT_TRUE(test::waitUntil([&] { return server.requestCount() > before; }));
        const ui::ImageView& picture = *screen->placeDescriptionView->imageView;
        if (accepted) {
            EXPECT_TRUE(test::waitUntil([&] { return picture.image().name().empty(); }));
            EXPECT_EQ(picture.image().size(), QSizeF(6, 4));
        } else {
            // The condition is never true, so this just runs the event loop for 300 ms, giving a
            // wrongly accepted answer time to replace the picture.
            test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
            EXPECT_EQ(picture.image().name(), "Background");
        }
        // The screen is popped so that the next address starts with a new one showing the
        // background picture.
        searchStack->popViewController(false);
        drainEvents();
    }
}

}  // namespace
}  // namespace peregra
