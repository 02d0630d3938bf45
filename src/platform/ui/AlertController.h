#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {

class Label;
class View;

// One button of an alert or action sheet. A tap closes the alert, then runs the handler.
struct AlertAction {
    enum class Style { defaultStyle, cancel, destructive };

    std::string title;
    Style style = Style::defaultStyle;
    std::function<void(const AlertAction&)> handler;
};

// An alert (a box in the middle of the window) or an action sheet (a panel along the bottom)
// with a title, a message and buttons; presented over the presenting screen inside the same
// window. Further controls may be added to its view at frames of the caller's choice (x and y
// from the view's top-left corner); the view grows to hold them. A tap outside an action sheet
// that has a cancel action runs it, unless the sheet is modal in presentation; a tap outside
// an alert does nothing.
//
// An alert is modal: while it is the front presentation of its window it holds the focus (Tab
// moves only among its own controls), Return runs its default action and Escape its cancel
// action, and no key or tap reaches what is behind it; when it closes, the focus goes back to
// where it was.
class AlertController : public ViewController {
    Q_OBJECT

public:
    enum class Style { alert, actionSheet };

    static constexpr double alertWidth = 270;

    AlertController(std::string title, std::string message, Style style);
    // A new alert, for `present` to adopt.
    static AlertController* make(std::string title, std::string message, Style style);
    ~AlertController() override;

    // The alert in front of `window`, when its front presentation is one.
    static AlertController* front(const QWidget& window);

    const std::string& alertTitle() const { return alertTitle_; }
    const std::string& message() const { return message_; }
    Style preferredStyle() const { return style_; }

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }

    // The button of the action titled `title` (QTest::mouseClick on it taps it), or null.
    QAbstractButton* buttonForAction(const std::string& title) const;
    // Taps the button of the action titled `title`; false when there is none.
    bool tapAction(const std::string& title);

    // The action Return runs: the preferred one (empty: none), else the only action not of the
    // cancel style.
    void setPreferredAction(const std::string& title) { preferredAction_ = title; }
    const std::string& preferredAction() const { return preferredAction_; }
    const AlertAction* defaultAction() const;
    // The action Escape runs: the one of the cancel style, else the one titled "Cancel", else
    // the only one.
    const AlertAction* cancelAction() const;
    // Run those actions as their buttons do; false (and the alert stays) when there is none.
    bool pressDefaultAction();
    bool pressCancelAction();

protected:
    void loadView() override;
    void placeInPresentation(View& host) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ActionButton;
    void rebuildButtons();
    void layoutAlert();
    void actionTapped(std::size_t index);
    bool press(const AlertAction* action);
    void tappedOutside();

    std::string alertTitle_;
    std::string message_;
    Style style_;
    std::vector<AlertAction> actions_;
    std::string preferredAction_;

    // Parts of the view that the alert itself made (all owned by the view).
    View* panel_ = nullptr;        // the rounded box behind title, message, controls, actions
    View* cancelPanel_ = nullptr;  // an action sheet's separate cancel box
    Label* titleLabel_ = nullptr;
    Label* messageLabel_ = nullptr;
    std::vector<QPointer<QAbstractButton>> buttons_;
    QPointer<View> host_;
    QPointer<QWidget> focusBefore_;  // where the focus goes back to when the alert closes
    bool closing_ = false;
};

}  // namespace peregra::platform::ui
