#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QWidget;

namespace peregra::platform::ui {

// The keyboard's focus ring over a control: drawn while the control holds a focus that Tab or
// Shift+Tab gave it, never after a tap. Focus lent away and given back by code (an alert, a
// window or popup coming and going) keeps the ring as it was. The ring sits on top of the control's own drawing, as a child
// widget that takes no input and exists only while the ring shows. Owned by the control it
// watches.
class FocusRing : public QObject {
    Q_OBJECT

public:
    // `area`: the ring's rectangle in the control's coordinates (a row or segment of it); the
    // whole control when not given.
    explicit FocusRing(QWidget& control, std::function<QRect()> area = {});
    ~FocusRing() override;

    // Whether the ring shows now.
    bool isShown() const;
    // The control holds the focus and got it from the keyboard.
    bool hasKeyboardFocus() const;
    // The area moved (another row or segment became current, the content scrolled).
    void refresh();

    // The ring widget of `control`, if one shows (for tests and screenshots).
    static QWidget* ringOf(const QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Ring;
    void show();
    void hide();

    QWidget& control_;
    std::function<QRect()> area_;
    bool fromKeyboard_ = false;
    QPointer<QWidget> ring_;
};

}  // namespace peregra::platform::ui
