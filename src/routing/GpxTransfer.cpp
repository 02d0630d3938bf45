#include "routing/GpxTransfer.h"

#include <QFileDialog>

#include "model/CoordinateText.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/maps/EncodedPath.h"
#include "platform/maps/PickedPlace.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "routing/GpxFile.h"
#include "routing/RoutingLog.h"
#include "shell/ShowAlert.h"

namespace peregra {

namespace maps = platform::maps;
using platform::foundation::diagnostic;

namespace {
const char* const filter = "GPX files (*.gpx);;All files (*)";
const char* const errorTitle = "GPX Error";

QWidget* windowOf(platform::ui::ViewController& screen) {
    platform::ui::View* shown = screen.viewIfLoaded();
    return shown != nullptr ? shown->window() : nullptr;
}
}  // namespace

GpxTransfer::FileChooser& GpxTransfer::chooseSaveFile() {
    static FileChooser chooser = [](QWidget* parent, const QString& caption, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    };
    return chooser;
}

GpxTransfer::FileChooser& GpxTransfer::chooseOpenFile() {
    static FileChooser chooser = [](QWidget* parent, const QString& caption, const QString&) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    return chooser;
}

bool GpxTransfer::exportRoute(platform::ui::ViewController& screen, const Stops& stops,
                              const std::optional<std::string>& encodedPath) {
    std::vector<maps::Coordinate> path;
    if (encodedPath) {
        if (auto decoded = maps::EncodedPath::decode(*encodedPath); decoded.ok()) path = std::move(decoded).value();
    }
    const QString file = chooseSaveFile() ? chooseSaveFile()(windowOf(screen), "Export GPX", "route.gpx") : QString();
    if (file.isEmpty()) return false;
    if (const auto problem = GpxFile::write(file, stops, path)) {
        diagnostic(lcRouting(), QtWarningMsg, "Error: " + *problem);
        showAlert(screen, errorTitle, "Cannot export the route: " + *problem + ".");
        return false;
    }
    return true;
}

std::size_t GpxTransfer::importInto(platform::ui::ViewController& screen, DBRoute& route) {
    const QString file = chooseOpenFile() ? chooseOpenFile()(windowOf(screen), "Import GPX", QString()) : QString();
    if (file.isEmpty()) return 0;
    const auto points = GpxFile::read(file);
    if (!points.ok()) {
        diagnostic(lcRouting(), QtWarningMsg, "Error: GPX import: " + points.error());
        showAlert(screen, errorTitle, "Cannot import the file: " + points.error() + ".");
        return 0;
    }
    std::size_t added = 0;
    for (const GpxPoint& point : points.value()) {
        maps::PickedPlace picked;
        picked.name = point.name ? point.name : std::optional<std::string>("Point " + std::to_string(added + 1));
        picked.formattedAddress = point.description;
        picked.coordinate = point.position;
        // No provider identifies a file's point: its position does.
        picked.placeID = coordinateText(point.position.latitude, point.position.longitude);
        if (auto stop = PlaceRoute::fromPickedPlace(picked)) {
            route.route.push_back(std::move(stop));
            ++added;
        }
    }
    return added;
}

}  // namespace peregra
