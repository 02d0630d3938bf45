/*
 * Watches the application's mouse events for a left click that starts and ends inside one view or
 * its descendants, then runs a callback. A press arms the recognizer if the optional hook agrees,
 * and the next left release disarms it and fires if it lands inside too. The filter returns false
 * for each event, so the widgets still receive them.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

TapGestureRecognizer::TapGestureRecognizer(View& view, std::function<void()> action)
    : QObject(&view), view_(&view), action_(std::move(action)) {
    // Watching the whole application sees taps that land on any subview.
    qApp->installEventFilter(this);
}

TapGestureRecognizer::~TapGestureRecognizer() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

View* TapGestureRecognizer::view() const { return view_.data(); }

void TapGestureRecognizer::fire() {
    if (enabled_ && action_) action_();
}

bool TapGestureRecognizer::isInsideView(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || view_ == nullptr) return false;
    return widget == view_ || view_->isAncestorOf(widget);
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && isInsideView(watched)) {
            pressedInside_ = !shouldReceive_ || shouldReceive_(*static_cast<QWidget*>(watched));
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && pressedInside_) {
            // Cleared before firing: Qt passes an ignored release on to the parent widget, and
            // that second delivery must not fire again.
            pressedInside_ = false;
            if (isInsideView(watched)) {
                auto* widget = static_cast<QWidget*>(watched);
                // Qt sends the release to the pressed widget even when the pointer has left it.
                if (widget->rect().contains(mouse->position().toPoint())) fire();
            }
        }
    }
    return false;
}

}  // namespace peregra::platform::ui
