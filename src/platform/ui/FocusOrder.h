#pragma once

#include <vector>

class QWidget;

namespace peregra::platform::ui {

// Tab and Shift+Tab move through a screen in reading order: top to bottom, and left to right
// along a line, by where the controls are on screen rather than by the order they were made in
// (screens, cells and bar buttons come and go in any order). Only what the user can reach
// takes part: shown, enabled, taking focus by Tab, and not wholly clipped away (a row scrolled
// out of its list). While a screen is presented over others (an alert, a sheet), the moves stay
// inside the frontmost one.

// The controls that Tab visits from `widget`'s window, in reading order.
std::vector<QWidget*> focusOrder(const QWidget& widget);

// Moves the focus to the next (or, with `next` false, the previous) control in reading order
// after the one that has it, wrapping around. When the focus is taken from a control that is
// being hidden or disabled, the list whose row held the control takes it, else the window keeps
// it rather than handing it to another control (which could start editing a field). Returns
// whether the focus moved.
bool moveFocusInReadingOrder(QWidget& widget, bool next);

}  // namespace peregra::platform::ui
