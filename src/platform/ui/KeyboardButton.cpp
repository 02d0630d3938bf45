/*
 * Makes a Qt button usable from the keyboard by attaching helper objects to it, among them an
 * event filter that turns Return and Enter into a click.
 */
#include "platform/ui/KeyboardButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"

namespace peregra::platform::ui {

namespace {
// Qt's buttons take Space; Return presses them only in dialogs.
class ReturnPresses : public QObject {
public:
    // The button is the parent, so the filter is deleted with it and the reference stays valid.
    explicit ReturnPresses(QAbstractButton& button) : QObject(&button), button_(button) {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, which is masked out; with Ctrl, Shift or
        // another modifier the key passes through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        // Holding the key down clicks once; its repeats are swallowed.
        if (!key->isAutoRepeat() && button_.isEnabled()) button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};
}  // namespace

void reachByKeyboard(QAbstractButton& button) {
    installAccessibility();
    button.setFocusPolicy(Qt::TabFocus);
    new FocusRing(button);
    new ReturnPresses(button);
}

}  // namespace peregra::platform::ui
