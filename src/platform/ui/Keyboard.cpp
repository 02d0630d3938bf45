/*
 * Turns changes of text focus and of Qt's input method into keyboard notifications.
 * followFirstResponder handles the focus and inputMethodChanged the platform's keys; both get the
 * covered frame from panelFrame and hand it to announce, which has transition compare it with
 * shownFrame, stores it and posts the result. The state is file-wide, so there is one keyboard for
 * the whole process, whichever window the edited field is in.
 */
#include "platform/ui/Keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextField.h"

namespace peregra::platform::ui::keyboard {

namespace {
bool simulated = false;
std::optional<QRectF> shownFrame;  // the frame last posted, while the keys are up

// What covers the bottom of the field's window while it is edited: its input view, else the
// simulated keys or the platform's, with the accessory on top.
std::optional<QRectF> panelFrame(const TextField& field) {
    const QWidget* window = field.window();
    const double width = window->width();
    const double bottom = window->height();
    std::optional<QRectF> keys;
    if (const View* input = field.inputView()) {
        const double shown = input->frame().height();
        keys = QRectF(0, bottom - shown, width, shown);
    } else if (simulated) {
        // In a window 800 high the simulated keys start at 800 - 291 = 509.
        keys = QRectF(0, bottom - height, width, height);
    } else {
        const QInputMethod* method = QGuiApplication::inputMethod();
        // The window is passed with its origin at 0,0, so the result is already in window
        // coordinates.
        keys = coveredFrame(method->isVisible(), method->keyboardRectangle(), QRectF(0, 0, width, bottom));
    }
    const View* accessory = field.inputAccessoryView();
    if (accessory == nullptr) return keys;
    const double top = keys ? keys->top() : bottom;
    const double above = accessory->frame().height();
    // With keys from 509 to 800 and an accessory 44 high, the frame starts at 465 and is 291 + 44
    // = 335 high. Without keys the accessory alone lies on the bottom edge, from 756 to 800.
    return QRectF(0, top - above, width, (keys ? keys->bottom() : bottom) - top + above);
}

void announce(const std::optional<QRectF>& next, bool again) {
    const std::vector<Notification> posted = transition(shownFrame, next, again);
    // Stored before posting, so an observer that calls isShown or currentFrame already gets the
    // new state, even on a will-show or will-hide. The list above was built from the old frame,
    // which a hide still has to carry.
    shownFrame = next;
    for (const Notification& notification : posted) NotificationCenter::defaultCenter().post(notification);
}

void inputMethodChanged() {
    if (simulated) return;
    TextField* field = TextField::currentFirstResponder();
    // Nothing edited asked for the keys; a field's own input view stands in for them.
    if (field == nullptr || field->inputView() != nullptr) return;
    // One move of the keys can raise both signals; without `again` the second, with an equal
    // frame, posts nothing.
    announce(panelFrame(*field), false);
}

void followInputMethod() {
    static QPointer<QInputMethod> followed;
    QInputMethod* method = QGuiApplication::inputMethod();
    // This runs on each focus change, so the check keeps the signals from being connected twice.
    // The QPointer clears itself if the input method is destroyed, and a new one is then
    // connected.
    if (method == nullptr || followed == method) return;
    followed = method;
    QObject::connect(method, &QInputMethod::visibleChanged, method, inputMethodChanged);
    QObject::connect(method, &QInputMethod::keyboardRectangleChanged, method, inputMethodChanged);
}
}  // namespace

QRectF frameEnd(const Notification& notification) {
    return notification.userInfo.value(QString::fromLatin1(frameEndUserInfoKey)).toRectF();
}

bool isShown() { return shownFrame.has_value(); }

QRectF currentFrame() { return shownFrame.value_or(QRectF()); }

void setSimulated(bool on) { simulated = on; }

bool isSimulated() { return simulated; }

QVariantMap userInfo(const QRectF& frame) {
    QVariantMap info;
    info.insert(QString::fromLatin1(frameEndUserInfoKey), frame);
    info.insert(QString::fromLatin1(animationDurationUserInfoKey), animationDuration);
    return info;
}

std::optional<QRectF> coveredFrame(bool visible, const QRectF& panel, const QRectF& window) {
    if (!visible || panel.isEmpty() || window.isEmpty()) return std::nullopt;
    const QRectF covered = panel.intersected(window);
    if (covered.isEmpty()) return std::nullopt;
    // A panel at (100, 650) sized 400 x 300 over a window at (100, 50) sized 400 x 800 overlaps it
    // in 400 x 200 at (100, 650), which becomes (0, 600) in the window.
    return covered.translated(-window.topLeft());
}

std::vector<Notification> transition(const std::optional<QRectF>& shown, const std::optional<QRectF>& next,
                                     bool again) {
    if (next) {
        if (!again && shown == next) return {};
        return {Notification{willShowNotification, userInfo(*next)},
                Notification{didShowNotification, userInfo(*next)}};
    }
    if (!shown) return {};
    return {Notification{willHideNotification, userInfo(*shown)},
            Notification{didHideNotification, userInfo(*shown)}};
}

void followFirstResponder(TextField* field) {
    followInputMethod();
    announce(field != nullptr ? panelFrame(*field) : std::nullopt, true);
}

void firstResponderDestroyed() {
    // Cleared directly, not through announce, so no will-hide or did-hide goes out and the dying
    // field is not asked for its views.
    shownFrame.reset();
    NotificationCenter::defaultCenter().post(goneNotification);
}

}  // namespace peregra::platform::ui::keyboard
