#pragma once

#include <functional>

#include "platform/ui/View.h"

class QKeyEvent;

namespace peregra::platform::ui {

class FocusRing;

// A view the user acts on. Each control has one action, run when the user changes it (a tap
// for a button, a new value for a slider, switch or segmented control); changes made by code
// run nothing.
//
// The keyboard reaches every control: Tab gives it the focus (a tap never does, so a field being
// edited keeps its keyboard), a focus ring shows while it has it, and Space or Return does what
// a tap does. Each control also answers assistive technology with its role and name (see
// Accessibility.h).
class Control : public View {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit Control(QWidget* parent = nullptr);
    ~Control() override;

    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as the user's change does (enabled controls only).
    void sendAction() {
        if (!isEnabled() || !action_) return;
        Action action = action_;
        action();
    }

    // Space or Return on the focused control, as the user presses them (enabled controls only).
    void keyboardPress() {
        if (isEnabled()) press();
    }

    const FocusRing& focusRing() const { return *focusRing_; }

protected:
    // What Space and Return do: what a tap does. The default runs the action.
    virtual void press() { sendAction(); }
    // False for a control that a tap does not act on (a slider): Space and Return go on to
    // the screen.
    virtual bool takesPress() const { return true; }
    // A key other than Space and Return; returns whether the control used it. The default uses
    // none.
    virtual bool handleKey(QKeyEvent& event);
    // Where the focus ring goes, in the control's coordinates: the whole control unless a part of
    // it is current (a segment, a row).
    virtual QRect focusRingArea() const { return rect(); }
    // The ring follows focusRingArea again.
    void refreshFocusRing();

    void keyPressEvent(QKeyEvent* event) override;

private:
    Action action_;
    FocusRing* focusRing_ = nullptr;
};

}  // namespace peregra::platform::ui
