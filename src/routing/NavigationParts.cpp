/*
 * Splits a route into overlapping runs of stops short enough for one link each, and builds the
 * action sheet that offers them. The sheet gets its runs from navigationParts, and a chosen action
 * passes its run to handOffNavigation, which reports a failed opening on the presenter.
 */
#include "routing/NavigationParts.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/ui/AlertController.h"
#include "routing/NavigationHandOff.h"

namespace peregra {

namespace ui = platform::ui;

std::vector<NavigationPart> navigationParts(const Stops& stops) {
    std::vector<NavigationPart> parts;
    if (stops.size() < 2) return parts;
    for (std::size_t first = 0; first + 1 < stops.size();) {
        // With 25 stops the index pairs are 0 to 10, 10 to 20 and 20 to 24, titled 1–11, 11–21 and
        // 21–25. The loop condition leaves at least one stop after the first, so each part has two
        // stops or more.
        const std::size_t last = std::min(first + maxStopsPerLink - 1, stops.size() - 1);
        parts.push_back({QCoreApplication::translate("peregra::navigationParts", "Stops %1\u2013%2")
                             .arg(first + 1)
                             .arg(last + 1)
                             .toStdString(),
                         Stops(stops.begin() + static_cast<std::ptrdiff_t>(first),
                               stops.begin() + static_cast<std::ptrdiff_t>(last) + 1)});
        // The shared stop joins the parts; starting at last + 1 would lose the walk between two
        // links. The loop ends once last is the route's final index.
        first = last;
    }
    return parts;
}

ui::AlertController* navigationPartsSheet(ui::ViewController& presenter,
                                          std::shared_ptr<const AppServices> services, const Stops& stops) {
    const int most = static_cast<int>(maxStopsPerLink);  // a plain number for the translation's plural
    auto* sheet = ui::AlertController::make(
        QCoreApplication::translate("peregra::navigationParts", "Navigate").toStdString(),
        QCoreApplication::translate(
            "peregra::navigationParts",
            "A navigation link takes %n stops at most. Open the route part by part, each from "
            "where the last one ends.",
            nullptr, most)
            .toStdString(),
        ui::AlertController::Style::actionSheet);
    // The list is a temporary that lives as long as the loop, so each part's stops can be moved
    // into its action.
    for (NavigationPart& part : navigationParts(stops)) {
        // The action shares ownership of the services and owns its stops, but holds the presenter
        // by reference, so the presenter must outlive the sheet.
        sheet->addAction({part.title, ui::AlertAction::Style::defaultStyle,
                          [&presenter, services, stops = std::move(part.stops)](const ui::AlertAction&) {
                              handOffNavigation(presenter, *services, stops);
                          }});
    }
    sheet->addAction({QCoreApplication::translate("peregra::navigationParts", "Cancel").toStdString(),
                      ui::AlertAction::Style::cancel,
                      {}});
    return sheet;
}

}  // namespace peregra
