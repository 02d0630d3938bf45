// Renders the browsing screens with odd data (long, empty, other scripts, markup-like) for a
// person to look at; on only with PEREGRA_SHOTS_DIR (see support/Screenshots.h).
#include <gtest/gtest.h>

#include "BrowsingTestEnvironment.h"
#include "app/MainScreens.h"
#include "places/CollapsingViewController.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/mapview/MapView.h"
#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "support/RecordBuilders.h"
#include "support/Screenshots.h"

namespace peregra {
namespace {

using test::drainEvents;
using test::StubAnswer;

// Places whose texts are long, empty, in other scripts or look like markup.
const char* const kOddPlaces = R"([
 {"id":"a","title":"Государственная Третьяковская галерея — главное собрание русского искусства в мире","coordinates":"55.74 37.62","rating":9.9,"description":"Иконы, портреты и авангард двадцатого века в двух зданиях","address":"Лаврушинский переулок, 10"},
 {"id":"b","title":"<b>Bar</b> & <i>grill</i> <img src=x>","coordinates":"55.75 37.61","rating":7.25,"description":"<h1>Big</h1><br>line","address":"Line one\nline two"},
 {"id":"c","title":"","coordinates":"55.76 37.60","rating":5,"description":"","address":""},
 {"id":"d","title":"北京烤鸭 · 東京ラーメン · مطعم","coordinates":"55.77 37.63","rating":3.3},
 {"id":"e","coordinates":"55.78 37.64"}
])";

class BrowsingShotsTest : public test::BrowsingTest {
protected:
    // A shot that can't be saved is reported by name but does not end the test, so one run still
    // yields the remaining pictures.
    void shoot(const QString& directory, const std::string& name) {
        EXPECT_TRUE(test::saveShot(*window, directory, name)) << name;
    }
};

TEST_F(BrowsingShotsTest, RenderBrowsingScreens) {
    // Skips the test when no directory is asked for; otherwise it declares directory, which the
    // shots below dereference.
    PEREGRA_SHOTS_OR_SKIP(directory);
    services->baseMap = makeBaseMap(AppSettings{});
    services->settings.mapCamera = AppSettings::MapCamera{43.7384, 7.4246, 15};
    // The list and the tag's places get the same odd records, so the two screens can be compared
    // row by row.
    server.answerTarget("/api/places/20/1", StubAnswer::json(kOddPlaces));
    server.answerTarget("/api/places/tag/food", StubAnswer::json(kOddPlaces));
    open();
    awaitPage(1);
    shoot(*directory, "search-places");

    selectSegment(SearchViewController::tagsSegment);
    shoot(*directory, "search-tags");
    type("O");
    shoot(*directory, "search-tags-filtered");
    // The filter must be cleared before the tap below, because row 3 is counted in the full list
    // of tags.
    clearText();

    table().userTapRow({0, 3});  // Food
    // The first request was the list's page, the second is for the tag's places. A request having
    // arrived does not mean its answer is shown, hence the further wait until places is filled.
    awaitRequests(2);
    auto* tagPlaces = dynamic_cast<TagPlacesTableViewController*>(searchStack->topViewController());
    ASSERT_NE(tagPlaces, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !tagPlaces->places.empty(); }));
    drainEvents();
    shoot(*directory, "tag-places");
    tagPlaces->tableView().userSwipeRow({0, 1});
    shoot(*directory, "tag-places-swiped");
    // The swiped row is closed again so that the taps below meet a list in its normal state.
    tagPlaces->tableView().closeSwipeActions();

    // Set before the description screens open, so they are drawn for a signed-in user.
    profile->signedIn = std::make_shared<DBUser>();
    // These rows are the long text, the markup-like text and the record with empty strings. Each
    // screen is popped without animation, so the list is on top again before the next tap.
    for (int row : {0, 1, 2}) {
        tagPlaces->tableView().userTapRow({0, row});
        drainEvents();
        shoot(*directory, "description-" + std::to_string(row));
        searchStack->popViewController(false);
        drainEvents();
    }
    auto picked = test::placeStop("Bench by the harbour", PlaceTypes::GooglePlace, "43.7350 7.4215",
                                  "point:43.735000,7.421500");
    auto* pickedScreen = new PlaceDescriptionViewController(services);
    // The stop is given before the push, so the screen already has its data when it is first
    // shown.
    pickedScreen->placeRoute = picked;
    searchStack->pushViewController(pickedScreen, false);
    shoot(*directory, "description-picked");
    // Leaves both the picked place's description and the tag's list, since the button pressed next
    // belongs to the search screen at the root.
    searchStack->popToRootViewController(false);
    drainEvents();

    search->navigationItem().rightBarButtonItem()->trigger();
    drainEvents();
    auto* picker =
        dynamic_cast<platform::placepicker::PlacePickerViewController*>(search->presentedViewController());
    ASSERT_NE(picker, nullptr);
    picker->nameField().setText("Скамейка у пруда");
    // "north" is not a number, so pressing the pick button leaves the picker open, and the shot
    // shows how it answers bad input.
    picker->latitudeField().setText("north");
    QTest::mouseClick(picker->pickButton().qButton(), Qt::LeftButton);
    shoot(*directory, "place-picker-refused");
    platform::mapview::MapView& map = picker->mapView();
    // A third of the width and half the height: a point away from the map's centre, so the picture
    // shows whether the tapped place is the one taken.
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(map.width() / 3, map.height() / 2));
    shoot(*directory, "place-picker-tapped");
    QTest::mouseClick(picker->cancelButton().qButton(), Qt::LeftButton);
    drainEvents();

    auto* collapsing = new CollapsingViewController;
    // Replaces the whole root, so this has to come last: the search screens used above are no
    // longer in the window afterwards.
    window->setRootViewController(collapsing);
    drainEvents();
    shoot(*directory, "collapsing");
}

}  // namespace
}  // namespace peregra
