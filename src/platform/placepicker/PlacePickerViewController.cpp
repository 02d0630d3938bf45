/*
 * Builds the form once, when the view loads, then turns its text into a place or an error message.
 * The text fields are the single source for the result: a map tap only writes into them, and
 * pick() reads them back, so tapped and typed points pass the same checks. The widget pointers are
 * null until viewDidLoad has run, which is why the entry points that use them load the view first.
 * Both outcomes end in one call to the delegate, if there is one.
 */
#include "platform/placepicker/PlacePickerViewController.h"

#include <QString>
#include <cmath>
#include <optional>

#include "platform/foundation/NumberText.h"
#include "platform/maps/PickedPlace.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace peregra::platform::placepicker {

namespace {

constexpr double kMargin = 16;
constexpr double kRowHeight = 36;
constexpr double kCaptionHeight = 20;

// Strips whitespace at both ends only, so a name made of spaces becomes empty and pick() refuses
// it.
std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// A decimal number within [-limit, limit], rounded to six decimals; nothing otherwise.
std::optional<double> degrees(const std::string& text, double limit) {
    bool ok = false;
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
    const double rounded = std::round(value * 1e6) / 1e6;
    // A value such as -0.0000001 rounds to negative zero, which equals 0 but could print with a
    // sign and give the same point a second identifier.
    return rounded == 0 ? 0.0 : rounded;  // no "-0"
}

}  // namespace

PlacePickerViewController::PlacePickerViewController(std::shared_ptr<mapview::MapLayer> baseMap,
                                                     std::optional<mapview::CameraPosition> camera)
    : baseMap_(std::move(baseMap)),
      camera_(camera.value_or(mapview::CameraPosition::make(0, 0, mapview::MapView::minZoom))) {
    setModalInPresentation(true);
}

PlacePickerViewController::~PlacePickerViewController() {
    // The map exists only if the view was loaded. It holds a plain pointer to this picker, so it
    // is cleared before the picker goes away.
    if (map_ != nullptr) map_->setDelegate(nullptr);
}

std::string PlacePickerViewController::placeIdentifier(const maps::Coordinate& coordinate) {
    return "point:" + foundation::fixedText(coordinate.latitude, 6) + "," +
           foundation::fixedText(coordinate.longitude, 6);
}

void PlacePickerViewController::viewDidLoad() {
    ui::View& root = *view();
    root.setBackgroundColor(Qt::white);
    title_ = new ui::Label(&root);
    title_->setText(tr("Pick a place"));
    title_->setBold(true);
    title_->setTextAlignment(Qt::AlignHCenter);
    const auto field = [&root](const std::string& placeholder) {
        auto* made = new ui::TextField(&root);
        made->setBorderStyle(ui::TextField::BorderStyle::roundedRect);
        made->setPlaceholder(placeholder);
        return made;
    };
    name_ = field(tr("Name").toStdString());
    address_ = field(tr("Address (optional)").toStdString());
    latitude_ = field(tr("Latitude").toStdString());
    longitude_ = field(tr("Longitude").toStdString());
    name_->setNextField(address_);
    address_->setNextField(latitude_);
    latitude_->setNextField(longitude_);
    // Return moves the focus along the chain set above; longitude ends the chain and submits the
    // form instead.
    for (ui::TextField* each : {name_, address_, latitude_}) {
        each->setShouldReturn([](ui::TextField& from) {
            if (from.nextField() != nullptr) from.nextField()->becomeFirstResponder();
            return true;
        });
    }
    longitude_->setShouldReturn([this](ui::TextField&) {
        pick();
        return true;
    });
    error_ = new ui::Label(&root);
    error_->setTextColor(QColor(255, 59, 48));
    error_->setFontSize(14);
    error_->setNumberOfLines(0);
    map_ = new mapview::MapView(QRectF(), camera_, &root);
    map_->setDelegate(this);
    map_->setBaseMap(baseMap_);
    pick_ = new ui::Button(&root);
    pick_->setTitle(tr("Pick").toStdString());
    pick_->setBold(true);
    pick_->setAction([this] { pick(); });
    cancel_ = new ui::Button(&root);
    cancel_->setTitle(tr("Cancel").toStdString());
    cancel_->setAction([this] { cancel(); });
    // Must come after every widget is created, since it dereferences all of them.
    layoutForm();
}

// Sets the starting frames from the current bounds; the autoresizing masks describe how they
// follow later size changes. Rows stack downwards through y: name at 48, address at 92,
// coordinates at 136, error at 176, and the map takes what is left from 220, never less than zero
// height.
void PlacePickerViewController::layoutForm() {
    const QRectF bounds = view()->bounds();
    const double w = bounds.width();
    const double inner = w - 2 * kMargin;
    cancel_->setFrame(QRectF(kMargin / 2, 4, 80, 36));
    pick_->setFrame(QRectF(w - 80 - kMargin / 2, 4, 80, 36));
    title_->setFrame(QRectF(96, 4, std::max(0.0, w - 192), 36));
    double y = 48;
    for (ui::TextField* each : {name_, address_}) {
        each->setFrame(QRectF(kMargin, y, inner, kRowHeight));
        y += kRowHeight + 8;
    }
    // Two equal columns with a gap of 8: at width 320, inner is 288 and half is 140, so latitude
    // spans 16 to 156 and longitude 164 to 304.
    const double half = (inner - 8) / 2;
    latitude_->setFrame(QRectF(kMargin, y, half, kRowHeight));
    longitude_->setFrame(QRectF(kMargin + half + 8, y, half, kRowHeight));
    y += kRowHeight + 4;
    error_->setFrame(QRectF(kMargin, y, inner, 2 * kCaptionHeight));
    y += 2 * kCaptionHeight + 4;
    map_->setFrame(QRectF(0, y, w, std::max(0.0, bounds.height() - y)));
    for (ui::View* each : std::initializer_list<ui::View*>{title_, name_, address_, error_})
        each->setAutoresizingMask(ui::flexibleWidth);
    latitude_->setAutoresizingMask(ui::flexibleWidth | ui::flexibleRightMargin);
    longitude_->setAutoresizingMask(ui::flexibleWidth | ui::flexibleLeftMargin);
    pick_->setAutoresizingMask(ui::flexibleLeftMargin);
    map_->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
}

void PlacePickerViewController::didTapAtCoordinate(mapview::MapView& map,
                                                   const maps::Coordinate& coordinate) {
    latitude_->setText(foundation::fixedText(coordinate.latitude, 6));
    longitude_->setText(foundation::fixedText(coordinate.longitude, 6));
    // One pin is reused for every tap. Moving it only changes a field of the marker, so the map is
    // asked to repaint. Typing into the fields later does not move the pin.
    if (pin_) {
        pin_->position = coordinate;
        map.update();
    } else {
        pin_ = std::make_shared<mapview::Marker>(coordinate);
        map.addMarker(pin_);
    }
    error_->setText("");
}

void PlacePickerViewController::pick() {
    loadViewIfNeeded();
    const std::string name = trimmed(name_->text());
    const std::optional<double> latitude = degrees(latitude_->text(), 90);
    const std::optional<double> longitude = degrees(longitude_->text(), 180);
    // Only the first problem is reported, in the order name, latitude, longitude.
    std::string problem;
    if (name.empty()) {
        problem = tr("Give the place a name.").toStdString();
    } else if (!latitude) {
        problem = tr("The latitude must be a number from -90 to 90.").toStdString();
    } else if (!longitude) {
        problem = tr("The longitude must be a number from -180 to 180.").toStdString();
    }
    // Set even when there is no problem, which clears the message of an earlier refused pick.
    error_->setText(problem);
    if (!problem.empty()) return;
    maps::PickedPlace place;
    place.name = name;
    if (std::string address = trimmed(address_->text()); !address.empty()) place.formattedAddress = address;
    // Both optionals hold a value here, because a missing one would have set a problem and
    // returned above.
    place.coordinate = maps::Coordinate{*latitude, *longitude};
    place.placeID = placeIdentifier(place.coordinate);
    view()->endEditing(true);
    // The delegate is called last, after editing has ended, so nothing here touches the picker
    // once the delegate has reacted.
    if (delegate_ != nullptr) delegate_->didPickPlace(*this, place);
}

void PlacePickerViewController::cancel() {
    loadViewIfNeeded();
    view()->endEditing(true);
    if (delegate_ != nullptr) delegate_->didCancel(*this);
}

// Loading the view first makes the pointer valid even before the picker is presented; the
// accessors below rely on the same step.
ui::TextField& PlacePickerViewController::nameField() {
    loadViewIfNeeded();
    return *name_;
}
ui::TextField& PlacePickerViewController::addressField() {
    loadViewIfNeeded();
    return *address_;
}
ui::TextField& PlacePickerViewController::latitudeField() {
    loadViewIfNeeded();
    return *latitude_;
}
ui::TextField& PlacePickerViewController::longitudeField() {
    loadViewIfNeeded();
    return *longitude_;
}
ui::Button& PlacePickerViewController::pickButton() {
    loadViewIfNeeded();
    return *pick_;
}
ui::Button& PlacePickerViewController::cancelButton() {
    loadViewIfNeeded();
    return *cancel_;
}
mapview::MapView& PlacePickerViewController::mapView() {
    loadViewIfNeeded();
    return *map_;
}
std::string PlacePickerViewController::errorMessage() {
    loadViewIfNeeded();
    return error_->text();
}

}  // namespace peregra::platform::placepicker
