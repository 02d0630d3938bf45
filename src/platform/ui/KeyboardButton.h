#pragma once

class QAbstractButton;

namespace peregra::platform::ui {

// Lets the keyboard reach one of the platform's Qt buttons (bar buttons, tab items, a row's
// delete and swipe action buttons): Tab gives it the focus (a tap does not), the focus ring
// shows, and Space (Qt's own handling) or Return presses it as a tap does.
void reachByKeyboard(QAbstractButton& button);

}  // namespace peregra::platform::ui
