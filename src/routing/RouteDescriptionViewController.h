#pragma once

#include <QPointer>
#include <memory>

#include "model/RouteFigures.h"
#include "platform/mapview/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "routing/RouteSummaryBar.h"

namespace peregra::platform::ui {
class BarButtonItem;
}

namespace peregra {

struct AppServices;
struct DBRoute;

// A stored route (a favourite opened from the profile): a fixed map preview of its path and
// stops, its stops as place cards, and a go button that makes it the route under composition
// and starts route mode. A route without a path gets one from the directions service, kept in
// the record itself so that later views and the go button need no request.
class RouteDescriptionViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
    Q_OBJECT

public:
    // The preview's height at the top of the screen.
    static constexpr double previewHeight = 260;

    explicit RouteDescriptionViewController(std::shared_ptr<const AppServices> services);
    ~RouteDescriptionViewController() override;

    QPointer<platform::ui::View> contentView;
    QPointer<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::BarButtonItem> goButton;
    // Set by the opening screen before the view loads: the record itself, not a copy.
    std::shared_ptr<DBRoute> route;
    QPointer<platform::mapview::MapView> mapView;
    float zoomLevel = 15.0F;
    std::string googleDirectionAPIKey;
    // What the arrival time counts from.
    Clock clock = systemNow;

    // Under the preview: the route's figures, once known.
    RouteSummaryBar* summaryBar() const { return summaryBar_.data(); }
    // "Export GPX…" in the summary bar.
    platform::ui::Button* exportButton() const { return exportButton_.data(); }
    // The stop a row shows, or nothing for a leg row (which sits between two stops' cards
    // while the route's figures are known).
    std::optional<std::size_t> stopOfRow(int row) const;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath indexPath) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView&, platform::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;
    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;
    void goButtonPressed(platform::ui::BarButtonItem& sender);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void drawRoute();
    void showFigures(std::optional<RouteFigures> figures);
    std::optional<platform::ui::IndexPath> selectedRow_;
    std::optional<RouteFigures> figures_;
    QPointer<RouteSummaryBar> summaryBar_;
    QPointer<platform::ui::Button> exportButton_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
