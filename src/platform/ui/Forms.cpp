/*
 * Form helpers that build on one another: the dismiss tap is a tap outside text fields whose
 * action ends editing, and shake hands the view a keyframe animation.
 */
#include "platform/ui/Forms.h"

#include <QWidget>
#include <vector>

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {

namespace {
// The touched widget can be a child inside the field, so its ancestors are checked as well.
bool isInTextField(const QWidget& widget) {
    for (const QWidget* current = &widget; current != nullptr; current = current->parentWidget()) {
        if (qobject_cast<const TextField*>(current) != nullptr) return true;
    }
    return false;
}
}  // namespace

void dismissKeyboard(ViewController& screen) { screen.view()->endEditing(true); }

TapGestureRecognizer& installKeyboardDismissTap(ViewController& screen) {
    // The view's recognizer keeps this action; if the controller is gone by then, the pointer is
    // null and the tap does nothing.
    QPointer<ViewController> held(&screen);
    return addTapOutsideTextFields(*screen.view(), [held] {
        if (ViewController* current = held.data()) dismissKeyboard(*current);
    });
}

TapGestureRecognizer& addTapOutsideTextFields(View& view, std::function<void()> action) {
    TapGestureRecognizer& tap = view.addTapGestureRecognizer(std::move(action));
    tap.setCancelsTouchesInView(false);
    tap.setShouldReceiveTouch([](QWidget& touched) { return !isInTextField(touched); });
    return tap;
}

void shake(View& view, int count, double duration, double translation) {
    if (count <= 0 || duration <= 0) return;
    LayerAnimation animation;
    animation.keyPath = "position.x";
    // The values are offsets from where the view stands, so it starts and ends at 0.
    animation.additive = true;
    // Out and back once per pass: `count` passes of duration ÷ count each way.
    animation.values.push_back(0);
    for (int pass = 0; pass < count; ++pass) {
        animation.values.push_back(translation);
        animation.values.push_back(0);
    }
    // A count of 3 gives 0, t, 0, t, 0, t, 0, which is six legs; with a duration of 0.3 they share
    // 0.6 seconds, 0.1 each.
    animation.duration = 2 * duration;
    view.addAnimation(animation, "shake");
}

}  // namespace peregra::platform::ui
