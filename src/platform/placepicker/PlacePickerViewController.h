#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/maps/Coordinate.h"
#include "platform/mapview/CameraPosition.h"
#include "platform/mapview/MapView.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::maps {
struct PickedPlace;
}

namespace peregra::platform::mapview {
class Marker;
}

namespace peregra::platform::ui {
class Button;
class Label;
class TextField;
}  // namespace peregra::platform::ui

namespace peregra::platform::placepicker {

class PlacePickerViewController;

// Hears the picker's one outcome. The picker does not close itself: the delegate dismisses it.
class PlacePickerDelegate {
public:
    virtual ~PlacePickerDelegate() = default;
    virtual void didPickPlace(PlacePickerViewController& picker, const maps::PickedPlace& place) = 0;
    virtual void didCancel(PlacePickerViewController& picker) = 0;
};

// The place picker, presented modally: the user taps the point of the place on a map (or types
// its latitude and longitude in degrees), gives it a name and optionally an address, and picks
// it, or cancels. A tap puts a pin there and writes the point into the two fields. Bad input is
// refused with a message under the form and nothing is reported. The picked place's coordinate
// is the point rounded to six decimals (about 10 cm), and its identifier is made from that
// coordinate alone, so the same point always gives the same identifier; it has no phone number
// and the rating 0 (none).
class PlacePickerViewController : public ui::ViewController, public mapview::MapViewDelegate {
    Q_OBJECT

public:
    // The map draws `baseMap` under the pin (none: the plain background) and looks first where
    // `camera` says (none: the whole world).
    explicit PlacePickerViewController(std::shared_ptr<mapview::MapLayer> baseMap = nullptr,
                                       std::optional<mapview::CameraPosition> camera = std::nullopt);
    ~PlacePickerViewController() override;

    // Not owned: must outlive the picker or be cleared.
    void setDelegate(PlacePickerDelegate* delegate) { delegate_ = delegate; }
    PlacePickerDelegate* delegate() const { return delegate_; }

    // The identifier of a picked place at `coordinate` (already rounded).
    static std::string placeIdentifier(const maps::Coordinate& coordinate);

    // The form, for tests: typing into the fields and tapping the buttons as the user does.
    ui::TextField& nameField();
    ui::TextField& addressField();
    ui::TextField& latitudeField();
    ui::TextField& longitudeField();
    ui::Button& pickButton();
    ui::Button& cancelButton();
    mapview::MapView& mapView();
    // The message of the last refused pick; empty when none.
    std::string errorMessage();

    bool didTapMarker(mapview::MapView&, mapview::Marker&) override { return true; }
    void didTapAtCoordinate(mapview::MapView& map, const maps::Coordinate& coordinate) override;

protected:
    void viewDidLoad() override;

private:
    void pick();
    void cancel();
    void layoutForm();

    PlacePickerDelegate* delegate_ = nullptr;
    std::shared_ptr<mapview::MapLayer> baseMap_;
    mapview::CameraPosition camera_;
    // Owned by the view.
    ui::Label* title_ = nullptr;
    ui::TextField* name_ = nullptr;
    ui::TextField* address_ = nullptr;
    ui::TextField* latitude_ = nullptr;
    ui::TextField* longitude_ = nullptr;
    ui::Label* error_ = nullptr;
    ui::Button* pick_ = nullptr;
    ui::Button* cancel_ = nullptr;
    mapview::MapView* map_ = nullptr;
    std::shared_ptr<mapview::Marker> pin_;
};

}  // namespace peregra::platform::placepicker
