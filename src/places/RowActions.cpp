/*
 * Builds the swipe action that adds a row and keeps a route's stops free of duplicates when places
 * are added. Callers pass what to run to addActionConfiguration(), and that callback can use
 * appendUnlessPresent() to change the route.
 */
#include "places/RowActions.h"

#include <QCoreApplication>
#include <algorithm>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/ui/ContextualAction.h"

namespace peregra {

namespace ui = platform::ui;

std::shared_ptr<ui::SwipeActionsConfiguration> addActionConfiguration(std::function<void()> add) {
    auto action = std::make_shared<ui::ContextualAction>(
        ui::ContextualAction::Style::Default,
        QCoreApplication::translate("peregra::addActionConfiguration", "Add").toStdString(),
        [add = std::move(add)](ui::ContextualAction&, QWidget&, std::function<void(bool)> completion) {
            // The callback runs first, so the route is already changed when the row is told to
            // close.
            add();
            completion(true);
        });
    action->setBackgroundColor(QColor(125, 178, 8));
    auto configuration = std::make_shared<ui::SwipeActionsConfiguration>();
    configuration->actions.push_back(std::move(action));
    return configuration;
}

bool containsStop(const std::vector<std::shared_ptr<PlaceRoute>>& stops, const PlaceRoute& stop) {
    return std::any_of(stops.begin(), stops.end(),
                       [&stop](const std::shared_ptr<PlaceRoute>& each) { return each && *each == stop; });
}

bool appendUnlessPresent(DBRoute& route, std::shared_ptr<PlaceRoute> stop) {
    // A null stop is refused here, before it is dereferenced; didChange() runs only when the route
    // has really grown.
    if (!stop || containsStop(route.route, *stop)) return false;
    route.route.push_back(std::move(stop));
    route.didChange();
    return true;
}

}  // namespace peregra
