#pragma once

#include <functional>

namespace peregra::platform::ui {

class TapGestureRecognizer;
class View;
class ViewController;

// What every form shares: ending editing, taps on the background that end it, and the shake
// that marks a field the user must mend.

// The screen's view ends editing: the focused field gives up the focus and the keyboard goes.
void dismissKeyboard(ViewController& screen);

// Adds to the screen's view a tap recognizer that dismisses the keyboard and does not cancel
// touches, so taps still reach the controls under them.
TapGestureRecognizer& installKeyboardDismissTap(ViewController& screen);

// A tap recognizer on `view` that runs `action` for taps outside text fields (a tap on a field
// is the field's own) and does not cancel touches. Owned by the view.
TapGestureRecognizer& addTapOutsideTextFields(View& view, std::function<void()> action);

// `view` moves `translation` points along x and back `count` times, each way taking
// `duration` ÷ `count` seconds, with linear timing: the layer animation under the key "shake".
void shake(View& view, int count, double duration, double translation);

}  // namespace peregra::platform::ui
