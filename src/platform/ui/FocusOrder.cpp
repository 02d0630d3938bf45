#include "platform/ui/FocusOrder.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "platform/ui/TextField.h"

namespace peregra::platform::ui {

namespace {

// The screen shown in front: a presentation covers the window and takes its taps, so it takes
// the keyboard as well.
QWidget* scopeOf(const QWidget& widget) {
    QWidget* window = widget.window();
    const QObjectList& children = window->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (child != nullptr && !child->isWindow() && child->isVisible() &&
            child->objectName() == QLatin1String("presentationHost")) {
            return child;
        }
    }
    return window;
}

// The part of `widget` that its ancestors up to `scope` leave visible, in scope coordinates.
QRect visibleRect(const QWidget& widget, const QWidget& scope) {
    QRect area = widget.rect();
    const QWidget* current = &widget;
    while (current != &scope && current->parentWidget() != nullptr) {
        area.translate(current->pos());
        current = current->parentWidget();
        area &= current->rect();
        if (area.isEmpty()) return {};
    }
    return area;
}

bool takesTabFocus(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.focusProxy() == nullptr &&
           widget.isEnabled();
}

struct Stop {
    QWidget* widget;
    QRect area;
};

void collect(QWidget& parent, const QWidget& scope, std::vector<Stop>& stops) {
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow() || child->isHidden()) continue;
        if (takesTabFocus(*child)) {
            const QRect area = visibleRect(*child, scope);
            if (!area.isEmpty()) stops.push_back(Stop{child, area});
        }
        collect(*child, scope, stops);
    }
}

// Lines of controls, each line read left to right: a control joins the line above while its
// top is above the middle of the line's first control.
std::vector<QWidget*> readingOrder(std::vector<Stop> stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.area.top() != b.area.top() ? a.area.top() < b.area.top() : a.area.left() < b.area.left();
    });
    std::vector<QWidget*> order;
    order.reserve(stops.size());
    for (std::size_t first = 0; first < stops.size();) {
        const QRect& lead = stops[first].area;
        std::size_t end = first + 1;
        while (end < stops.size() && stops[end].area.top() < lead.top() + lead.height() / 2) ++end;
        std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(first),
                         stops.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Stop& a, const Stop& b) { return a.area.left() < b.area.left(); });
        for (std::size_t i = first; i < end; ++i) order.push_back(stops[i].widget);
        first = end;
    }
    return order;
}

// The control after (or before) `current`, wrapping around; the first (or last) when `current`
// is not among them.
QWidget* neighbour(const std::vector<QWidget*>& order, const QWidget* current, bool next) {
    if (order.empty()) return nullptr;
    const auto found = std::find(order.begin(), order.end(), current);
    if (found == order.end()) return next ? order.front() : order.back();
    if (next) return std::next(found) == order.end() ? order.front() : *std::next(found);
    return found == order.begin() ? order.back() : *std::prev(found);
}

}  // namespace

std::vector<QWidget*> focusOrder(const QWidget& widget) {
    QWidget* scope = scopeOf(widget);
    std::vector<Stop> stops;
    if (scope->isVisible()) collect(*scope, *scope, stops);
    return readingOrder(std::move(stops));
}

bool moveFocusInReadingOrder(QWidget& widget, bool next) {
    QWidget* window = widget.window();
    QWidget* current = QApplication::focusWidget();
    if (current != nullptr && current->window() == window && current != window &&
        (!current->isVisible() || !current->isEnabled())) {
        // Not the user's Tab: the control with the focus is going away. The list whose row
        // it sat on takes the focus back, else the window keeps it: the next control could be
        // a field, which would start editing.
        for (QWidget* holder = current->parentWidget(); holder != nullptr && holder != window;
             holder = holder->parentWidget()) {
            if (takesTabFocus(*holder) && holder->isVisible()) {
                holder->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        window->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget* target = neighbour(focusOrder(widget), current, next);
    if (target == nullptr) return false;
    // Leaving the field being edited for something else ends the editing first: the form may
    // then enable what comes next (its submit button). Another field takes over the keyboard.
    const TextField* editing = TextField::currentFirstResponder();
    if (editing != nullptr && current == editing->lineEdit() && qobject_cast<QLineEdit*>(target) == nullptr) {
        current->clearFocus();
        target = neighbour(focusOrder(widget), current, next);
        if (target == nullptr) return false;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace peregra::platform::ui
