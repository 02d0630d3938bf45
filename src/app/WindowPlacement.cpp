/*
 * Carries the window's size and position from one run to the next. keepWindowPlacement first
 * applies what was stored, then leaves an event filter on the window that writes the geometry back
 * on close and again as the application quits. Restoring passes through fittedIntoScreen, so a
 * placement stored on a larger or since removed screen is brought back into view.
 */
#include "app/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <utility>

#include "platform/ui/Window.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

const QString sizeKey = QStringLiteral("window/size");
const QString positionKey = QStringLiteral("window/position");

// Saves the window's placement as it closes.
class PlacementKeeper : public QObject {
public:
    PlacementKeeper(ui::Window& window, std::shared_ptr<QSettings> settings)
        : QObject(&window), window_(window), settings_(std::move(settings)) {
        window.installEventFilter(this);
        // A run that quits without closing the window (the last window's close quits too, after
        // its close event) keeps it all the same.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { save(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Saved ahead of the window's own handling of the close; returning false lets the event
        // travel on to it.
        if (watched == &window_ && event->type() == QEvent::Close) save();
        return false;
    }

private:
    void save() {
        saveWindowPlacement(window_, *settings_);
        settings_->sync();
    }

    ui::Window& window_;
    std::shared_ptr<QSettings> settings_;
};

}  // namespace

std::unique_ptr<QSettings> windowSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("peregra"),
                                       QStringLiteral("peregra"));
}

// For example, 800x600 kept at (1800, 900) on an available area of 1920x1080 from (0, 0) moves to
// (1120, 480). The minimum is applied last, so it wins over the screen's size.
QRect fittedIntoScreen(const QRect& kept, const QRect& available, const QSize& minimum) {
    const QSize size = kept.size().boundedTo(available.size()).expandedTo(minimum);
    // Where the window is larger than the screen, its top-left corner stays on the screen.
    const int x = std::max(available.left(), std::min(kept.left(), available.left() + available.width() - size.width()));
    const int y = std::max(available.top(), std::min(kept.top(), available.top() + available.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

void restoreWindowPlacement(ui::Window& window, QSettings& settings) {
    const QSize size = settings.value(sizeKey).toSize();
    // A first run has nothing stored, which reads as an invalid size, and the window keeps its
    // defaults.
    if (!size.isValid() || size.isEmpty()) return;
    const QVariant position = settings.value(positionKey);
    const QPoint topLeft = position.isValid() ? position.toPoint() : window.pos();
    const QRect kept(topLeft, size);
    // The centre decides which screen counts; if it lies on none, the primary screen is used.
    const QScreen* screen = QGuiApplication::screenAt(kept.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect placed =
        screen != nullptr ? fittedIntoScreen(kept, screen->availableGeometry(), window.minimumSize()) : kept;
    window.setSize(placed.size());
    // Without a stored position just the size is applied.
    if (position.isValid()) window.move(placed.topLeft());
}

void saveWindowPlacement(const ui::Window& window, QSettings& settings) {
    settings.setValue(sizeKey, window.size());
    settings.setValue(positionKey, window.pos());
}

void keepWindowPlacement(ui::Window& window, std::shared_ptr<QSettings> settings) {
    if (!settings) return;
    restoreWindowPlacement(window, *settings);
    // The window is the keeper's parent and deletes it, so the keeper's reference to the window
    // does not outlive it.
    new PlacementKeeper(window, std::move(settings));
}

}  // namespace peregra
