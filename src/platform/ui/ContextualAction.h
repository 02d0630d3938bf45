#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace peregra::platform::ui {

// One button that a swipe reveals at a row's trailing edge.
class ContextualAction {
public:
    enum class Style {
        Normal,
        Default = Normal,  // the row-action name for the same look
        Destructive,
    };
    // Called when the user taps the button; `sourceView` is the button. Call `completion` with
    // whether the action was performed; either way the row closes its actions.
    using Handler = std::function<void(ContextualAction& action, QWidget& sourceView,
                                       std::function<void(bool)> completion)>;

    ContextualAction(Style style, std::string title, Handler handler);

    Style style() const { return style_; }
    const std::string& title() const { return title_; }
    // Red for destructive actions and grey for the others until set.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    void perform(QWidget& sourceView, std::function<void(bool)> completion);

private:
    Style style_;
    std::string title_;
    Handler handler_;
    QColor backgroundColor_;
};

// The actions of one row, in order from the trailing edge inwards.
struct SwipeActionsConfiguration {
    std::vector<std::shared_ptr<ContextualAction>> actions;
    bool performsFirstActionWithFullSwipe = true;
};

}  // namespace peregra::platform::ui
