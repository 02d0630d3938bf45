#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "routing/RouteComputation.h"

class QWidget;

namespace peregra::platform::ui {
class ViewController;
}

namespace peregra {

struct DBRoute;

// "Export GPX…" and "Import GPX…" as the screens offer them: a file chosen by the user, then
// the file written or read, and one alert when that fails.
class GpxTransfer {
public:
    // Asks for a file: the window to ask over, a caption, a suggested name. An empty text when
    // the user chose none. Replaceable, so that tests choose without a dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested)>;
    // By default the system's save and open dialogs.
    static FileChooser& chooseSaveFile();
    static FileChooser& chooseOpenFile();

    // Writes the stops and the decoded path to the file the user chooses (nothing without a
    // choice); an alert when it cannot be written. Returns whether a file was written.
    static bool exportRoute(platform::ui::ViewController& screen, const Stops& stops,
                            const std::optional<std::string>& encodedPath);
    // Appends the points of the file the user chooses to `route` as picked-place stops, in the
    // file's order. A file that cannot be used gives one alert and changes nothing. Returns how
    // many stops were added.
    static std::size_t importInto(platform::ui::ViewController& screen, DBRoute& route);
};

}  // namespace peregra
