#pragma once

#include <functional>
#include <string>

#include "platform/ui/View.h"

namespace peregra::platform::ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

// The panel over the map while a route is being built: the turning wheel, a line saying which
// step is under way ("Ordering the stops…") and "Cancel". Hidden until a step is shown.
class RouteProgressView : public platform::ui::View {
    Q_OBJECT

public:
    static constexpr double panelHeight = 64;

    // `indicator` becomes the panel's wheel (owned by the panel from now on).
    explicit RouteProgressView(platform::ui::ActivityIndicatorView* indicator, QWidget* parent = nullptr);
    ~RouteProgressView() override;

    // Shows the panel with `line`, its wheel turning.
    void showStep(const std::string& line);
    // Hides the panel and stops its wheel.
    void finish();
    void setCancelAction(std::function<void()> action);

    platform::ui::Label& stepLabel() const { return *stepLabel_; }
    platform::ui::Button& cancelButton() const { return *cancelButton_; }

private:
    platform::ui::ActivityIndicatorView* indicator_;
    platform::ui::Label* stepLabel_;
    platform::ui::Button* cancelButton_;
};

}  // namespace peregra
