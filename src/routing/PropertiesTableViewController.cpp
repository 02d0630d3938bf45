/*
 * Shows the stops of a route as an editable table and edits its two priorities in an action sheet.
 * Table edits change the route object directly, and the table reads its rows back from that same
 * object. The sheet works differently: its controls change only the shown values, which
 * applyProperties copies to the route on "Done". The two value labels are reused from one sheet to
 * the next, so they move between this screen's view and the sheet.
 */
#include "routing/PropertiesTableViewController.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "routing/GpxTransfer.h"
#include "routing/RouteToolbar.h"
#include "shell/AppServices.h"
#include "shell/MainTabBar.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

// A priority as its value label shows it: the slider's value cut to a whole number, or
// "Default" while priorities are off.
std::string priorityText(const std::optional<std::int64_t>& priority) {
    return priority ? std::to_string(*priority)
                    : QCoreApplication::translate("peregra::PropertiesTableViewController", "Default")
                          .toStdString();
}

// Cuts toward zero instead of rounding, so 57.9 gives 57 and 100 appears only at the slider's very
// end.
std::int64_t wholePart(float value) { return static_cast<std::int64_t>(std::trunc(value)); }

// One of the sheet's two sliders: off until priorities are switched on, resting at its minimum.
ui::Slider* makePrioritySlider(const QRectF& frame, float minimum, std::function<void(ui::Slider&)> changed) {
    // The slider comes back without a parent; the caller has to add it to a view. Its action holds
    // a plain pointer to the slider itself, so it must not be run once the slider is gone.
    auto* slider = new ui::Slider(frame);
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(100);
    slider->setContinuous(true);
    slider->setEnabled(false);
    slider->setValue(minimum, false);
    slider->setAction([slider, changed = std::move(changed)] { changed(*slider); });
    return slider;
}

}  // namespace

PropertiesTableViewController::PropertiesTableViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {}

PropertiesTableViewController::~PropertiesTableViewController() = default;

ui::AlertController* PropertiesTableViewController::propertiesSheet() const { return sheet_.data(); }

// A label destroyed along with a parent sheet leaves its QPointer null, and a new hidden one is
// made here. Callers run this before they use the labels without a null check.
void PropertiesTableViewController::ensureLabels() {
    for (QPointer<ui::Label>* label : {&selectedRating_, &selectedAngle_}) {
        if (!*label) {
            *label = new ui::Label(view());
            (*label)->hide();
        }
    }
}

// Takes the labels back from the sheet, because a Qt widget destroys its children and would take
// them along. A label that is already gone is skipped, and ensureLabels replaces it later.
void PropertiesTableViewController::reclaimLabels() {
    for (ui::Label* label : {selectedRating_.data(), selectedAngle_.data()}) {
        if (label == nullptr) continue;
        label->hide();
        label->setParent(view());
    }
}

void PropertiesTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The pointer is shared, so edits made here reach the very object the tab bar returned.
    // Without a tab bar or a route, an empty route stands in, because most handlers below use the
    // route unchecked.
    if (MainTabBar* tabBar = MainTabBar::of(*this)) route = tabBar->routeUnderComposition();
    if (!route) route = std::make_shared<DBRoute>();

    auto add = ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::add,
                                             [this](ui::BarButtonItem&) { addButtonPressed(); });
    add->setAccessibleName("Add place");
    navigationItem().setRightBarButtonItems({editButtonItem(), add});
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::makeImage(ui::Image::named("properties"), ui::BarButtonItem::Style::plain,
                                     [this](ui::BarButtonItem&) { settingsButtonPressed(); }));
    // front() needs the left item set just above, so these steps cannot be swapped.
    navigationItem().leftBarButtonItems().front()->setAccessibleName("Route properties");
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));
    tableView().setAllowsSelectionDuringEditing(true);
    tableView().setAccessibleName(QStringLiteral("Route places"));
    tableView().setRowHeight(PlaceCardViewCell::height);
    auto tools = std::make_unique<RouteToolbar>([this] { reverseRoute(); }, [this] { importGpx(); });
    // The plain pointer is taken before the table receives ownership of the toolbar; after the
    // move, tools is empty.
    toolbar_ = tools.get();
    tableView().setTableHeaderView(std::move(tools));
    ensureLabels();
}

RouteToolbar* PropertiesTableViewController::routeToolbar() const { return toolbar_.data(); }

void PropertiesTableViewController::importGpx() {
    if (!route) return;
    // An import that adds nothing leaves the table as it is.
    if (GpxTransfer::importInto(*this, *route) > 0) tableView().reloadData();
}

void PropertiesTableViewController::reverseRoute() {
    if (!route || route->route.size() < 2) return;
    std::reverse(route->route.begin(), route->route.end());
    tableView().reloadData();
}

void PropertiesTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // Other screens can change the stops while this one is out of sight, so the rows are read
    // afresh at each appearance.
    tableView().reloadData();
}

void PropertiesTableViewController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // The map screen makes its bar transparent; this screen wants the usual one back.
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setBackgroundImage(std::nullopt);
        navigation->navigationBar().setShadowImage(std::nullopt);
    }
}

int PropertiesTableViewController::numberOfSections(ui::TableView&) { return 1; }

// Besides counting, this brings the toolbar, the edit button, the separators and the background in
// line with the count, so they follow whenever the table asks for it. A missing route counts as
// empty.
int PropertiesTableViewController::numberOfRowsInSection(ui::TableView& table, int) {
    const int count = route ? static_cast<int>(route->route.size()) : 0;
    if (toolbar_) toolbar_->update(static_cast<std::size_t>(count));
    if (count > 0) {
        table.setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
        table.setBackgroundView(nullptr);
        editButtonItem()->setEnabled(true);
    } else {
        // Editing ends before the button is disabled; otherwise an emptied table would stay in
        // editing mode with no button to leave it.
        if (isEditing()) setEditing(false, false);
        editButtonItem()->setEnabled(false);
        auto placeholder = std::make_unique<ui::Label>(QRectF(table.rect()));
        placeholder->setText(tr("No places in the route"));
        placeholder->setTextAlignment(Qt::AlignCenter);
        table.setBackgroundView(std::move(placeholder));
        table.setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    }
    return count;
}

std::unique_ptr<ui::TableViewCell> PropertiesTableViewController::cellForRowAtIndexPath(
    ui::TableView&, ui::IndexPath indexPath) {
    auto card = std::make_unique<PlaceCardViewCell>(services_->http);
    // Another screen may have changed the stops without reloading yet; such a row stays empty.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= route->route.size() || !route->route[row]) return card;
    const auto& stop = route->route[row];
    card->configure(*stop);
    if (stop->placeType() == PlaceTypes::Tag)
        card->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    return card;
}

void PropertiesTableViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the route gives a null stop, which opens nothing and is merely deselected.
    const std::shared_ptr<PlaceRoute> stop = row < route->route.size() ? route->route[row] : nullptr;
    if (stop && stop->type == kPlaceStopKind) {
        if (auto back = navigationItem().backBarButtonItem()) {
            // The back button belongs to this screen's item but shows on the next one, so its tint
            // is chosen per stop before the segue. The invalid QColor clears a white left from an
            // earlier stop.
            back->setTintColor(stop->placeType() == PlaceTypes::PlaceModel ? QColor(Qt::white) : QColor());
        }
        // The segue must run while the row is still selected, because prepareForSegue finds the
        // stop through the table's selection. Deselecting first would open the description without
        // its place.
        performSegue("placeSegue");
    }
    table.deselectRow(indexPath, false);
}

bool PropertiesTableViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return true; }

ui::TableViewCell::EditingStyle PropertiesTableViewController::editingStyleForRowAtIndexPath(
    ui::TableView& table, ui::IndexPath) {
    // Outside editing mode rows cannot be swiped away.
    return table.isEditing() ? ui::TableViewCell::EditingStyle::Delete
                             : ui::TableViewCell::EditingStyle::None;
}

// The stop leaves the route before the table is told to drop the row, so that the row count the
// table reads already matches. In the other order the table would animate against a list that
// still holds the stop.
void PropertiesTableViewController::commitEditingStyle(ui::TableView& table,
                                                       ui::TableViewCell::EditingStyle style,
                                                       ui::IndexPath indexPath) {
    if (style != ui::TableViewCell::EditingStyle::Delete) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= route->route.size()) return;
    route->route.erase(route->route.begin() + static_cast<std::ptrdiff_t>(row));
    route->didChange();
    table.deleteRows({indexPath}, ui::TableView::RowAnimation::Fade);
}

bool PropertiesTableViewController::canMoveRowAtIndexPath(ui::TableView&, ui::IndexPath) { return true; }

void PropertiesTableViewController::moveRowAtIndexPath(ui::TableView&, ui::IndexPath from, ui::IndexPath to) {
    auto& stops = route->route;
    const auto a = static_cast<std::size_t>(from.row), b = static_cast<std::size_t>(to.row);
    // Both indices are checked against the full list. After the removal the list is one shorter,
    // so the largest target equals its size, which is still a valid place to insert.
    if (a >= stops.size() || b >= stops.size()) return;
    auto moved = stops[a];
    stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(a));
    // The target is the position after removal and needs no adjustment: moving 0 to 2 in A, B, C
    // first leaves B, C and then gives B, C, A. Moving 2 to 0 gives C, A, B.
    stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(b), moved);
    route->didChange();
}

void PropertiesTableViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    TableViewController::prepareForSegue(segue, sender);
    auto* description = segue.destinationAs<PlaceDescriptionViewController>();
    const auto selected = tableView().indexPathForSelectedRow();
    // Segues to other screens, or without a selected row, pass through untouched.
    if (description == nullptr || !selected) return;
    const auto row = static_cast<std::size_t>(selected->row);
    // The description receives the shared stop, not a copy of it.
    if (row < route->route.size()) description->placeRoute = route->route[row];
}

void PropertiesTableViewController::addButtonPressed() {
    if (MainTabBar* tabBar = MainTabBar::of(*this)) tabBar->selectSearchTab();
}

// Builds the sheet anew each time, in the order present, size, fill, then add the actions. The
// message of line breaks makes room for the controls, which are placed by hand between 50 and 190
// points from the top.
void PropertiesTableViewController::settingsButtonPressed() {
    ensureLabels();
    auto* sheet = ui::AlertController::make(tr("Route properties").toStdString(), "\n\n\n\n\n\n\n",
                                            ui::AlertController::Style::actionSheet);
    // Keeps the sheet from being dismissed by a gesture, so it closes through "Done" or "Cancel",
    // both of which reclaim the labels.
    sheet->setModalInPresentation(true);
    sheet_ = sheet;
    // Shown first, so that its view already has the width it takes in this window when the
    // sliders are sized against it; the controls and actions join it before anything is drawn.
    present(sheet, true);
    ui::View& area = *sheet->view();
    const double w = area.bounds().width();
    // The switch and the values stand 134 points before the sheet's right edge: at 240 in the
    // phone's 374-point sheet, and beyond the sliders' ends in a sheet of any other width.
    const double valuesX = w - 134;

    auto* toggle = new ui::Switch(QRectF(valuesX, 50, 50, 20));
    toggle->setOn(false, true);
    toggle->setAction([this, toggle] { toggleValueChanged(*toggle); });
    prioritySwitch_ = toggle;
    toggle->setAccessibleName("Priorities");

    auto* ratingCaption = new ui::Label(QRectF(10, 50, 200, 20));
    ratingCaption->setText(tr("Rating property"));
    selectedRating_->setFrame(QRectF(valuesX, 90, 70, 20));

    // The slider ends at 10 + w - 155, which is 11 points before the values: at 229 against 240 in
    // a sheet 374 points wide.
    auto* rating = makePrioritySlider(QRectF(10, 90, w - 155, 20), 10,
                                      [this](ui::Slider& slider) { ratingSliderValueDidChange(slider); });
    ratingSlider_ = rating;
    rating->setAccessibleName("Rating property");

    auto* angleCaption = new ui::Label(QRectF(10, 130, 200, 20));
    angleCaption->setText(tr("Angle property"));
    selectedAngle_->setFrame(QRectF(valuesX, 170, 70, 20));
    // Clears what an earlier sheet left behind. If that one was cancelled at 57, its values would
    // otherwise still be shown, and "Done" would store them.
    showPriorities(std::nullopt, std::nullopt);

    auto* angle = makePrioritySlider(QRectF(10, 170, w - 155, 20), 1,
                                     [this](ui::Slider& slider) { angleSliderValueDidChange(slider); });
    angleSlider_ = angle;
    angle->setAccessibleName("Angle property");

    for (QWidget* control :
         std::initializer_list<QWidget*>{toggle, ratingCaption, selectedRating_.data(), rating, angleCaption,
                                         selectedAngle_.data(), angle}) {
        // Qt leaves a child hidden when it is added to a parent already on screen, so each control
        // is also shown explicitly.
        area.addSubview(control);
        control->show();  // the value labels wait hidden between sheets
    }
    // A window resized under the sheet keeps the sliders' ends before the values.
    for (ui::View* piece : std::initializer_list<ui::View*>{toggle, selectedRating_.data(), selectedAngle_.data()}) {
        piece->setAutoresizingMask(ui::flexibleLeftMargin);
    }
    rating->setAutoresizingMask(ui::flexibleWidth);
    angle->setAutoresizingMask(ui::flexibleWidth);

    // Priorities count as on only when both are stored; with just one, the sheet opens switched
    // off and shows "Default" twice.
    if (route->ratingPriority && route->anglePriority) {
        rating->setValue(static_cast<float>(*route->ratingPriority), false);
        angle->setValue(static_cast<float>(*route->anglePriority), false);
        // Runs after the sliders are set and passes the stored numbers themselves, so "Done"
        // without any change writes back exactly what the route had.
        showPriorities(route->ratingPriority, route->anglePriority);
        toggle->setOn(true, true);
        rating->setEnabled(true);
        angle->setEnabled(true);
    }

    // "Done" stores the values first and then takes the labels back; the stored numbers come from
    // the shown values, not from the label texts.
    sheet->addAction(ui::AlertAction{tr("Done").toStdString(), ui::AlertAction::Style::defaultStyle,
                                     [this](const ui::AlertAction&) {
                                         applyProperties();
                                         reclaimLabels();
                                     }});
    // "Cancel" leaves the route as it was; the values still held as shown are reset when the next
    // sheet opens.
    sheet->addAction(ui::AlertAction{tr("Cancel").toStdString(), ui::AlertAction::Style::destructive,
                                     [this](const ui::AlertAction&) { reclaimLabels(); }});
}

// Either direction puts both sliders back to their minimums, so 57 switched off and on again
// becomes 10. The 10 and 1 here must match the minimums given to the sliders in
// settingsButtonPressed, or label and slider would disagree.
void PropertiesTableViewController::toggleValueChanged(ui::Switch& sender) {
    if (ratingSlider_) ratingSlider_->setValue(10, true);
    if (angleSlider_) angleSlider_->setValue(1, true);
    const bool on = sender.isOn();
    showPriorities(on ? std::optional<std::int64_t>(10) : std::nullopt,
                   on ? std::optional<std::int64_t>(1) : std::nullopt);
    if (ratingSlider_) ratingSlider_->setEnabled(on);
    if (angleSlider_) angleSlider_->setEnabled(on);
}

void PropertiesTableViewController::ratingSliderValueDidChange(ui::Slider& slider) {
    // The other priority is passed along unchanged, because showPriorities replaces both. With an
    // angle of 30 shown, a rating of 57.9 results in 57 and 30.
    showPriorities(wholePart(slider.value()), shownAngle_);
}

void PropertiesTableViewController::angleSliderValueDidChange(ui::Slider& slider) {
    showPriorities(shownRating_, wholePart(slider.value()));
}

// Keeps the numbers and their label texts in step by setting them together. An empty value shows
// "Default" and is what applyProperties would store.
void PropertiesTableViewController::showPriorities(std::optional<std::int64_t> rating,
                                                   std::optional<std::int64_t> angle) {
    ensureLabels();
    shownRating_ = rating;
    shownAngle_ = angle;
    selectedRating_->setText(priorityText(rating));
    selectedAngle_->setText(priorityText(angle));
}

// Copies both shown values, so a switched-off sheet clears both priorities. The change is
// announced only after both are in place, so nothing told of it sees one new and one old value.
void PropertiesTableViewController::applyProperties() {
    route->ratingPriority = shownRating_;
    route->anglePriority = shownAngle_;
    route->didChange();
}

}  // namespace peregra
