#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewController.h"

namespace peregra::platform::ui {
class AlertController;
}  // namespace peregra::platform::ui

namespace peregra {

struct AppServices;
struct DBRoute;
class RouteToolbar;

// The route tab's screen: the stops of the route under composition as place cards, to reorder,
// delete or open, the way to the search screen for more, and the "Route properties" sheet with
// the rating and angle priorities. `route` is the tab bar's route itself, so every change here
// is a change of what the next build sends.
class PropertiesTableViewController : public platform::ui::TableViewController {
    Q_OBJECT
public:
    explicit PropertiesTableViewController(std::shared_ptr<const AppServices> services);
    ~PropertiesTableViewController() override;

    // The tab bar's route under composition; set in viewDidLoad.
    std::shared_ptr<DBRoute> route;
    // The sheet's two value labels, the same objects every time the sheet opens.
    platform::ui::Label* selectedRating() const { return selectedRating_.data(); }
    platform::ui::Label* selectedAngle() const { return selectedAngle_.data(); }
    // Made anew each time the sheet opens; null before the first time.
    platform::ui::Slider* ratingSlider() const { return ratingSlider_.data(); }
    platform::ui::Slider* angleSlider() const { return angleSlider_.data(); }
    // The sheet's switch while the sheet is open.
    platform::ui::Switch* prioritySwitch() const { return prioritySwitch_.data(); }

    // Table.
    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    platform::ui::TableViewCell::EditingStyle editingStyleForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView,
                            platform::ui::TableViewCell::EditingStyle style,
                            platform::ui::IndexPath indexPath) override;
    bool canMoveRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void moveRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath from,
                            platform::ui::IndexPath to) override;

    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

    // Above the list: the actions on the whole route.
    RouteToolbar* routeToolbar() const;
    // Turns the route round in place: the same record, its stops in the opposite order.
    void reverseRoute();
    // Appends the stops of a GPX file the user chooses.
    void importGpx();

    // Bar button and control actions.
    void addButtonPressed();
    void settingsButtonPressed();
    void ratingSliderValueDidChange(platform::ui::Slider& slider);
    void angleSliderValueDidChange(platform::ui::Slider& slider);
    void toggleValueChanged(platform::ui::Switch& sender);
    // The sheet while it is open.
    platform::ui::AlertController* propertiesSheet() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void applyProperties();
    // Shows the two priorities in the value labels; Done keeps what they show.
    void showPriorities(std::optional<std::int64_t> rating, std::optional<std::int64_t> angle);
    // Makes the two value labels when they do not exist yet (first use, or a sheet that was
    // destroyed with them), and takes them back from a closing sheet so that they outlive it.
    void ensureLabels();
    void reclaimLabels();

    // Kept on this screen's view while no sheet shows them, so Qt always has an owner for them.
    QPointer<platform::ui::Label> selectedRating_;
    QPointer<platform::ui::Label> selectedAngle_;
    QPointer<platform::ui::Slider> ratingSlider_;
    QPointer<platform::ui::Slider> angleSlider_;
    QPointer<platform::ui::Switch> prioritySwitch_;
    QPointer<platform::ui::AlertController> sheet_;
    std::optional<std::int64_t> shownRating_;
    std::optional<std::int64_t> shownAngle_;
    QPointer<RouteToolbar> toolbar_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
