#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

namespace peregra::platform::ui {

class View;

// Recognises a tap (left button pressed and released inside the view, or inside any of its
// subviews) and runs its action. Controls under the finger still get the tap as well: the
// recognizer only observes.
class TapGestureRecognizer : public QObject {
    Q_OBJECT

public:
    TapGestureRecognizer(View& view, std::function<void()> action);
    ~TapGestureRecognizer() override;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Kept for the platform's vocabulary; touches are never withheld from controls here.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // Asked with the widget a touch lands on before the touch counts towards a tap; without a
    // hook every touch counts (say no for the controls that handle the tap themselves).
    void setShouldReceiveTouch(std::function<bool(QWidget& touched)> hook) {
        shouldReceive_ = std::move(hook);
    }

    View* view() const;
    // Runs the action as a recognised tap does.
    void fire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInsideView(QObject* object) const;

    QPointer<View> view_;
    std::function<void()> action_;
    std::function<bool(QWidget&)> shouldReceive_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool pressedInside_ = false;
};

}  // namespace peregra::platform::ui
