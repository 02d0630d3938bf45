/*
 * Watches the application's key events on behalf of one window and acts on some of them before the
 * receiving widget does. An event meant for a widget of that window goes to the front alert if
 * there is one; otherwise only a plain Escape press is looked at, which ends the editing of a
 * field or else presses the "Cancel" of the frontmost presented screen. The alert, the edited
 * field and the presented screen are looked up afresh for each event, so nothing here has to
 * follow their lifetimes. Throughout, true swallows the event and false lets it travel on to the
 * widget.
 */
#include "platform/ui/WindowKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {

namespace {

bool within(const QWidget& outer, const QWidget& inner) {
    return &outer == &inner || outer.isAncestorOf(&inner);
}

// The keypad flag is masked out because Qt sets it on the keypad's Enter, which would otherwise
// not count as a command; Shift, Ctrl, Alt and Meta still disqualify a key.
bool unmodified(const QKeyEvent& key) { return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

bool isCommand(const QKeyEvent& key) {
    const int code = key.key();
    return unmodified(key) && (code == Qt::Key_Escape || code == Qt::Key_Return || code == Qt::Key_Enter);
}

bool isTab(const QKeyEvent& key) { return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab; }

// Tab inside `root`: the root itself and the controls in it that take the focus by Tab, in the
// window's focus order, round and round.
void moveFocusWithin(QWidget& root, bool forward) {
    // The root is stop 0, so the list is never empty and the final setFocus has a target even when
    // no control inside takes Tab.
    std::vector<QWidget*> stops{&root};
    for (QWidget* next = root.nextInFocusChain(); next != nullptr && next != &root;
         next = next->nextInFocusChain()) {
        // The focus chain runs through the whole window, so widgets outside the root have to be
        // filtered out here.
        if (root.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() &&
            next->isEnabled()) {
            stops.push_back(next);
        }
    }
    const auto at = std::find(stops.begin(), stops.end(), root.window()->focusWidget());
    // When the focus is outside the root, index 0 stands and the root itself takes it, in either
    // direction.
    std::size_t index = 0;
    if (at != stops.end()) {
        const std::size_t count = stops.size();
        // Adding count - 1 steps back without the unsigned index dropping below zero: with 3
        // stops, back from 0 is (0 + 2) % 3 = 2, and forward from 2 is (2 + 1) % 3 = 0.
        index = (static_cast<std::size_t>(at - stops.begin()) + (forward ? 1 : count - 1)) % count;
    }
    stops[index]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool isCancelItem(const BarButtonItem& item) {
    return item.systemItem() == BarButtonItem::SystemItem::cancel || item.title() == "Cancel";
}

// The "Cancel" of a presented screen: a bar button of the screen on top (of a presented stack,
// its top screen), else a button of that screen's own (not of a screen inside it).
bool pressCancelOf(ViewController& presented) {
    ViewController* screen = &presented;
    if (auto* stack = dynamic_cast<NavigationController*>(screen);
        stack != nullptr && stack->topViewController()) {
        screen = stack->topViewController();
    }
    NavigationItem& item = screen->navigationItem();
    for (const auto* items : {&item.leftBarButtonItems(), &item.rightBarButtonItems()}) {
        for (const std::shared_ptr<BarButtonItem>& bar : *items) {
            if (bar && bar->isEnabled() && isCancelItem(*bar)) {
                bar->trigger();
                // Leave at once: the item's action may dismiss the screen or change its items,
                // which the loops are still walking.
                return true;
            }
        }
    }
    // A view not loaded yet has no button to press, and searching must not be what loads it.
    View* view = screen->viewIfLoaded();
    if (view == nullptr) return false;
    for (Button* button : view->findChildren<Button*>()) {
        if (button->title() != "Cancel" || !button->isVisible() || !button->isEnabled()) continue;
        const auto& children = screen->childViewControllers();
        // findChildren descends into the views of contained screens too, so a button lying in a
        // child's view is passed over.
        const bool inChild = std::any_of(children.begin(), children.end(), [button](const auto& child) {
            return child->viewIfLoaded() != nullptr && child->viewIfLoaded()->isAncestorOf(button);
        });
        if (inChild) continue;
        button->sendAction();
        return true;
    }
    return false;
}

}  // namespace

// The window is the QObject parent, so the filter goes when the window does. It sits on the
// application object to see a key before whichever widget has the focus.
WindowKeys::WindowKeys(QWidget& window) : QObject(&window), window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

WindowKeys::~WindowKeys() = default;

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Keys come to a widget of a window; its QWindow sees them first and hands them on.
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (receiver == nullptr || receiver->window() != &window_) return false;
    auto& key = *static_cast<QKeyEvent*>(event);
    // The alert's answer is final even when it is false, so one Escape can't also reach the
    // presented screen beneath.
    if (AlertController* alert = AlertController::front(window_)) return alertKey(*alert, *receiver, key);
    if (type == QEvent::KeyPress && key.key() == Qt::Key_Escape && unmodified(key)) return escape();
    return false;
}

bool WindowKeys::alertKey(AlertController& alert, const QWidget& receiver, QKeyEvent& key) {
    View* root = alert.viewIfLoaded();
    if (root == nullptr) return false;
    const bool inside = within(*root, receiver);
    const bool ours = isCommand(key) || isTab(key);
    switch (key.type()) {
        case QEvent::ShortcutOverride:
            // No shortcut fires behind the alert, nor for its own keys: they come as key presses.
            if (!inside || ours) {
                // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress,
                // which comes back through this filter and is handled below.
                key.accept();
                return true;
            }
            return false;
        case QEvent::KeyRelease:
            return !inside;
        default:
            break;
    }
    if (isTab(key)) {
        moveFocusWithin(*root, key.key() == Qt::Key_Tab && !key.modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    if (isCommand(key)) {
        if (key.key() != Qt::Key_Escape) {
            alert.pressDefaultAction();
        } else if (TextField* editing = TextField::currentFirstResponder();
                   editing != nullptr && within(*root, *editing)) {
            // With a field of the alert being edited, the first Escape only ends the editing; the
            // next one cancels the alert.
            editing->resignFirstResponder();
        } else {
            alert.pressCancelAction();
        }
        return true;
    }
    // Letters typed into the alert's own field pass; the same keys sent to a widget behind it stop
    // here.
    return !inside;
}

bool WindowKeys::escape() {
    TextField* editing = TextField::currentFirstResponder();
    if (editing != nullptr && editing->window() == &window_) {
        editing->resignFirstResponder();
        return true;
    }
    ViewController* presented = ViewController::frontPresented(window_);
    // When no "Cancel" is found the result is false, and Escape goes on to the focused widget.
    return presented != nullptr && pressCancelOf(*presented);
}

}  // namespace peregra::platform::ui
