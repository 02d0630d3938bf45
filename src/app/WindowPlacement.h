#pragma once

#include <QRect>
#include <QSize>
#include <memory>

class QSettings;

namespace peregra::platform::ui {
class Window;
}

namespace peregra {

// The window's size and position, kept between runs in the user's settings.

// Where they are kept: the settings of organisation and application "peregra", so on Linux
// ~/.config/peregra/peregra.conf, beside the deployment settings. The names are given here
// rather than to the Qt application, whose organisation name would move the data directory.
std::unique_ptr<QSettings> windowSettings();

// `kept` moved and shrunk as little as needed to lie inside `available`, never smaller than
// `minimum`.
QRect fittedIntoScreen(const QRect& kept, const QRect& available, const QSize& minimum);

// Gives `window` the size and position that `settings` keep, fitted into the available area of
// the screen they were on (else the primary screen). Without any, the window keeps its default
// size and the system places it.
void restoreWindowPlacement(platform::ui::Window& window, QSettings& settings);
void saveWindowPlacement(const platform::ui::Window& window, QSettings& settings);

// Restores now, and saves when the window closes or the application quits.
void keepWindowPlacement(platform::ui::Window& window, std::shared_ptr<QSettings> settings);

}  // namespace peregra
