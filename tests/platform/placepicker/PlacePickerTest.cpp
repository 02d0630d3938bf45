// The place picker as a user meets it: presented over a screen, filled in and picked or
// cancelled, with what the delegate hears.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>

#include "platform/maps/PickedPlace.h"
#include "platform/mapview/Marker.h"
#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::placepicker {
namespace {

using test::drainEvents;

// Records what the picker reports and dismisses it from inside the callback, so the picker must
// survive being closed while its own call to the delegate is still running. A pick is kept until a
// test resets it.
class Listener : public PlacePickerDelegate {
public:
    void didPickPlace(PlacePickerViewController& picker, const maps::PickedPlace& place) override {
        picked = place;
        picker.dismiss(true);
    }
    void didCancel(PlacePickerViewController& picker) override {
        ++cancels;
        picker.dismiss(true);
    }
    std::optional<maps::PickedPlace> picked;
    int cancels = 0;
};

class PlacePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without animations the closing needs no waiting time, and one round of pending events is
        // enough for the tests to see the result.
        ui::View::setAnimationsEnabled(false);
        host = new ui::ViewController;
        window = std::make_unique<ui::Window>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        drainEvents();
    }
    void TearDown() override {
        // The window is destroyed while the listener still exists, because a picker still shown
        // has a pointer to the listener as its delegate.
        window.reset();
        drainEvents();
    }
    // Presents a picker, fills it in and taps Pick; returns the picker, null once it has closed.
    QPointer<PlacePickerViewController> fillAndPick(const std::string& name, const std::string& latitude,
                                                    const std::string& longitude,
                                                    const std::string& address = "") {
        auto* picker = new PlacePickerViewController;
        // A QPointer turns null by itself when its object is destroyed; the raw pointer must not
        // be used after the events that follow the click.
        QPointer<PlacePickerViewController> stillShown(picker);
        picker->setDelegate(&listener);
        host->present(picker, true);
        drainEvents();
        picker->nameField().setText(name);
        picker->addressField().setText(address);
        picker->latitudeField().setText(latitude);
        picker->longitudeField().setText(longitude);
        QTest::mouseClick(picker->pickButton().qButton(), Qt::LeftButton);
        drainEvents();
        return stillShown;
    }

    Listener listener;
    ui::ViewController* host;
    std::unique_ptr<ui::Window> window;
};

TEST_F(PlacePickerTest, APickedPlaceCarriesTheValuesOfThePointAndCloses) {
    // The spaces around name and address are there to be trimmed. The form fields filled here
    // include no phone and no rating, so those stay absent and 0.
    auto picker = fillAndPick("  Bench by the pond ", "55.75", "37.62", " Patriarch Ponds ");
    ASSERT_TRUE(listener.picked.has_value());
    EXPECT_EQ(host->presentedViewController(), nullptr);
    const maps::PickedPlace place = *listener.picked;
    EXPECT_EQ(place.name, "Bench by the pond");
    EXPECT_EQ(place.formattedAddress, "Patriarch Ponds");
    EXPECT_FALSE(place.phoneNumber.has_value());
    EXPECT_EQ(place.rating, 0.0F);
    EXPECT_EQ(place.coordinate, (maps::Coordinate{55.75, 37.62}));
    EXPECT_EQ(place.placeID, "point:55.750000,37.620000");

    listener.picked.reset();
    // The identifier has six decimals: 55.7500000004 is written as 55.750000, the same place as
    // before, while 55.750001 below differs in the last digit and is another place. The name plays
    // no part in it.
    fillAndPick("Other name", "55.7500000004", "37.6200000001");
    ASSERT_TRUE(listener.picked.has_value());
    EXPECT_EQ(listener.picked->placeID, place.placeID);  // the same point, the same place
    EXPECT_FALSE(listener.picked->formattedAddress.has_value());
    listener.picked.reset();
    fillAndPick("Near", "55.750001", "37.62");
    EXPECT_NE(listener.picked->placeID, place.placeID);
}

TEST_F(PlacePickerTest, ATapOnTheMapPinsThePointAndFillsItIn) {
    auto* picker = new PlacePickerViewController(nullptr, mapview::CameraPosition::make(43.7384, 7.4246, 15));
    picker->setDelegate(&listener);
    host->present(picker, true);
    drainEvents();
    mapview::MapView& map = picker->mapView();
    ASSERT_TRUE(map.isVisible());
    EXPECT_GT(map.height(), 300);
    EXPECT_NEAR(map.camera().target.latitude, 43.7384, 1e-9);  // through the projection and back
    EXPECT_NEAR(map.camera().target.longitude, 7.4246, 1e-9);
    EXPECT_EQ(map.camera().zoom, 15);

    // The point lies off the centre, where the camera already looks, so a picker that ignored the
    // position of the tap would be noticed.
    const QPoint at(map.width() / 3, map.height() / 3);
    const maps::Coordinate tapped = map.coordinateForPoint(at);
    QTest::mouseClick(&map, Qt::LeftButton, {}, at);
    drainEvents();
    ASSERT_EQ(map.markers().size(), 1U);
    EXPECT_EQ(map.markers()[0]->position, tapped);
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(map.width() / 2, map.height() * 2 / 3));
    drainEvents();
    EXPECT_EQ(map.markers().size(), 1U);  // the pin moves; there is only ever one
    QTest::mouseClick(&map, Qt::LeftButton, {}, at);
    drainEvents();

    picker->nameField().setText("Casino steps");
    QTest::mouseClick(picker->pickButton().qButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(listener.picked.has_value());
    // The tolerance is one step in the sixth decimal, the last digit an identifier keeps.
    EXPECT_NEAR(listener.picked->coordinate.latitude, tapped.latitude, 1e-6);
    EXPECT_NEAR(listener.picked->coordinate.longitude, tapped.longitude, 1e-6);
    EXPECT_EQ(listener.picked->placeID,
              PlacePickerViewController::placeIdentifier(listener.picked->coordinate));
}

TEST_F(PlacePickerTest, BadInputIsRefusedWithAMessageAndTheFormStays) {
    struct Case {
        const char* name;
        const char* latitude;
        const char* longitude;
        const char* message;
    };
    // Each row has one bad field. 1e400 is too large for a double, nan answers false to every
    // range comparison and so slips past a check that only looks for values outside the limits,
    // and 55,75 must not be read as 55.
    const Case cases[] = {
        {"   ", "55.75", "37.62", "Give the place a name."},
        {"Bench", "", "37.62", "The latitude must be a number from -90 to 90."},
        {"Bench", "north", "37.62", "The latitude must be a number from -90 to 90."},
        {"Bench", "90.5", "37.62", "The latitude must be a number from -90 to 90."},
        {"Bench", "nan", "37.62", "The latitude must be a number from -90 to 90."},
        {"Bench", "55,75", "37.62", "The latitude must be a number from -90 to 90."},
        {"Bench", "55.75", "-180.01", "The longitude must be a number from -180 to 180."},
        {"Bench", "55.75", "1e400", "The longitude must be a number from -180 to 180."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.latitude + "|" + c.longitude);
        auto picker = fillAndPick(c.name, c.latitude, c.longitude);
        EXPECT_FALSE(listener.picked.has_value());
        EXPECT_EQ(picker->errorMessage(), c.message);
        EXPECT_EQ(host->presentedViewController(), picker);
        // Cancelling closes this round's picker, so the next one is presented over a bare host,
        // and it adds one to the count checked after the loop: 8 rows, 8 cancels.
        QTest::mouseClick(picker->cancelButton().qButton(), Qt::LeftButton);
        drainEvents();
    }
    EXPECT_EQ(listener.cancels, static_cast<int>(std::size(cases)));
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(PlacePickerTest, TheEdgesOfTheEarthArePlacesAndMinusZeroIsZero) {
    // The limits belong to the range: -90 and 180 are accepted, where the cases above refuse 90.5
    // and -180.01.
    fillAndPick("Pole", "-90", "180");
    ASSERT_TRUE(listener.picked.has_value());
    EXPECT_EQ(listener.picked->placeID, "point:-90.000000,180.000000");
    listener.picked.reset();
    // Both values would print with a minus sign, the first because it rounds to zero at six
    // decimals. Without removing the sign, one point would get two identifiers, such as
    // point:-0.000000,0.000000 and point:0.000000,0.000000.
    fillAndPick("Null island", "-0.0000001", "-0");
    ASSERT_TRUE(listener.picked.has_value());
    EXPECT_EQ(listener.picked->placeID, "point:0.000000,0.000000");
}

}  // namespace
}  // namespace peregra::platform::placepicker
