#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

// A view the user acts on. Each control has one action, run when the user changes it (a tap
// for a button, a new value for a slider, switch or segmented control); changes made by code
// run nothing.
class Control : public View {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit Control(QWidget* parent = nullptr) : View(parent) {}
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as the user's change does (enabled controls only).
    void sendAction() {
        if (!isEnabled() || !action_) return;
        Action action = action_;
        action();
    }

private:
    Action action_;
};

}  // namespace peregra::platform::ui
