/*
 * Moves routes between the app and GPX files the user picks, leaving the XML itself to GpxFile.
 * Both directions run the same way: a replaceable chooser names the file, GpxFile writes or reads
 * it, and a failure is logged as GpxFile worded it and shown translated in an alert. An empty file
 * name ends either call silently. Import reads the whole file before it touches the route, so a
 * failed read leaves the route as it was.
 */
#include "routing/GpxTransfer.h"

#include <QCoreApplication>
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
// Only marked for translation here; the lookup happens at each use, so the language in force at
// that moment applies.
const char* const filter = QT_TRANSLATE_NOOP("peregra::GpxTransfer", "GPX files (*.gpx);;All files (*)");
const char* const errorTitle = QT_TRANSLATE_NOOP("peregra::GpxTransfer", "GPX Error");

// A problem of GpxFile in the language of the screens; the diagnostic line keeps it as written.
QString shownProblem(const std::string& problem) {
    // Splits at the last ": ", so a path that itself holds ": " stays whole. "cannot write
    // /tmp/a.gpx: Disk full" gives "/tmp/a.gpx" and "Disk full".
    const std::string cannotWrite = "cannot write ";
    if (const auto reason = problem.rfind(": ");
        problem.starts_with(cannotWrite) && reason != std::string::npos) {
        // Both values go into one arg() call, which fills the places in a single pass; a "%2"
        // inside a file name is therefore not replaced.
        return QCoreApplication::translate("peregra::GpxFile", "cannot write %1: %2")
            .arg(QString::fromStdString(problem.substr(cannotWrite.size(), reason - cannotWrite.size())),
                 QString::fromStdString(problem.substr(reason + 2)));
    }
    // The problem text itself is the lookup key; without a translation it comes back unchanged.
    return QCoreApplication::translate("peregra::GpxFile", problem.c_str());
}

QWidget* windowOf(platform::ui::ViewController& screen) {
    platform::ui::View* shown = screen.viewIfLoaded();
    return shown != nullptr ? shown->window() : nullptr;
}
}  // namespace

// Returns a reference to a static, so assigning to it replaces the chooser for each later export
// in the process.
GpxTransfer::FileChooser& GpxTransfer::chooseSaveFile() {
    static FileChooser chooser = [](QWidget* parent, const QString& caption, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, caption, suggested,
                                            QCoreApplication::translate("peregra::GpxTransfer", filter));
    };
    return chooser;
}

GpxTransfer::FileChooser& GpxTransfer::chooseOpenFile() {
    static FileChooser chooser = [](QWidget* parent, const QString& caption, const QString&) {
        return QFileDialog::getOpenFileName(parent, caption, QString(),
                                            QCoreApplication::translate("peregra::GpxTransfer", filter));
    };
    return chooser;
}

bool GpxTransfer::exportRoute(platform::ui::ViewController& screen, const Stops& stops,
                              const std::optional<std::string>& encodedPath) {
    // Stays empty when there is no encoded path or it does not decode; the stops are then exported
    // without it.
    std::vector<maps::Coordinate> path;
    if (encodedPath) {
        if (auto decoded = maps::EncodedPath::decode(*encodedPath); decoded.ok()) path = std::move(decoded).value();
    }
    // The chooser is tested first because calling an empty std::function throws. An emptied one
    // counts as no choice.
    const QString file =
        chooseSaveFile()
            ? chooseSaveFile()(windowOf(screen),
                               QCoreApplication::translate("peregra::GpxTransfer", "Export GPX"), "route.gpx")
            : QString();
    if (file.isEmpty()) return false;
    if (const auto problem = GpxFile::write(file, stops, path)) {
        diagnostic(lcRouting(), QtWarningMsg, "Error: " + *problem);
        showAlert(screen, QCoreApplication::translate("peregra::GpxTransfer", errorTitle).toStdString(),
                  QCoreApplication::translate("peregra::GpxTransfer", "Cannot export the route: %1.")
                      .arg(shownProblem(*problem))
                      .toStdString());
        return false;
    }
    return true;
}

std::size_t GpxTransfer::importInto(platform::ui::ViewController& screen, DBRoute& route) {
    const QString file =
        chooseOpenFile()
            ? chooseOpenFile()(windowOf(screen),
                               QCoreApplication::translate("peregra::GpxTransfer", "Import GPX"), QString())
            : QString();
    if (file.isEmpty()) return 0;
    const auto points = GpxFile::read(file);
    if (!points.ok()) {
        diagnostic(lcRouting(), QtWarningMsg, "Error: GPX import: " + points.error());
        showAlert(screen, QCoreApplication::translate("peregra::GpxTransfer", errorTitle).toStdString(),
                  QCoreApplication::translate("peregra::GpxTransfer", "Cannot import the file: %1.")
                      .arg(shownProblem(points.error()))
                      .toStdString());
        return 0;
    }
    // Counts stops, not points read, and also numbers the nameless ones: after two added stops a
    // nameless point becomes "Point 3".
    std::size_t added = 0;
    for (const GpxPoint& point : points.value()) {
        maps::PickedPlace picked;
        picked.name =
            point.name
                ? point.name
                : std::optional<std::string>(QCoreApplication::translate("peregra::GpxTransfer", "Point %1")
                                                 .arg(added + 1)
                                                 .toStdString());
        picked.formattedAddress = point.description;
        picked.coordinate = point.position;
        // No provider identifies a file's point: its position does.
        picked.placeID = coordinateText(point.position.latitude, point.position.longitude);
        // A point that gives no stop is skipped and uses up no number.
        if (auto stop = PlaceRoute::fromPickedPlace(picked)) {
            route.route.push_back(std::move(stop));
            ++added;
        }
    }
    return added;
}

}  // namespace peregra
