/*
 * Sets a control up for assistive technology, Tab focus and a focus ring, and turns key presses
 * into its action: plain Space and Return first, then handleKey, then the base view.
 */
#include "platform/ui/Control.h"

#include <QKeyEvent>

#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"

namespace peregra::platform::ui {

Control::Control(QWidget* parent) : View(parent) {
    installAccessibility();
    setFocusPolicy(Qt::TabFocus);
    focusRing_ = new FocusRing(*this, [this] { return focusRingArea(); });
}

Control::~Control() = default;

void Control::refreshFocusRing() { focusRing_->refresh(); }

bool Control::handleKey(QKeyEvent& /*event*/) { return false; }

void Control::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Shift+Space is not
    // plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && takesPress() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // Repeats of a held key are accepted but press nothing, so holding Space acts once.
        if (!event->isAutoRepeat()) keyboardPress();
        return;
    }
    if (handleKey(*event)) {
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

}  // namespace peregra::platform::ui
