#pragma once

#include <QPointer>
#include <functional>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScreenSize.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {

class ViewController;

// The application's one window, shaped like a phone screen (390 × 844 points by default) and
// resizable from a small phone's 360 × 640 up to a desktop's size. Its root screen fills it and
// appears when the window is shown. Along its bottom it shows the edited field's input view and
// accessory, or the simulated keyboard when that is switched on (Keyboard.h); it answers Return,
// Escape and Tab as WindowKeys says.
class Window : public View {
    Q_OBJECT

public:
    static constexpr int defaultWidth = ScreenSize::defaultWidth;
    static constexpr int defaultHeight = ScreenSize::defaultHeight;
    static constexpr int minimumWidth = 360;
    static constexpr int minimumHeight = 640;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    ViewController* rootViewController() const;
    // Replaces the root screen, which the window owns from then on: the old one disappears (when
    // shown) and is deleted once control is back in the event loop.
    void setRootViewController(ViewController* root);
    // Shows the window and gives it the focus.
    void makeKeyAndVisible();
    // Runs `action` once, from the event loop, after the window and everything in it have been
    // painted for the first time (for timing a start).
    void afterFirstPaint(std::function<void()> action);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutRoot();
    void showInputViews(const QRectF& frame);
    void returnInputViews();

    QPointer<ViewController> root_;
    View* keyboardView_ = nullptr;
    // A focused field's input view and accessory while the window shows them, with the parents
    // they go back to.
    struct Borrowed {
        QPointer<View> view;
        QPointer<QWidget> parent;
        bool hadParent = false;
    };
    std::vector<Borrowed> borrowed_;
    NotificationCenter::Observation keyboardShows_;
    NotificationCenter::Observation keyboardHides_;
    NotificationCenter::Observation keyboardGone_;
    std::function<void()> afterFirstPaint_;
};

}  // namespace peregra::platform::ui
