/*
 * Watches the focus events of one control and lays a ring widget over it while its focus counts as
 * the keyboard's. eventFilter decides: fromKeyboard_ remembers how the focus arrived, show makes
 * the ring and hide throws it away, so the flag outlives the widget and can bring a new ring back.
 * refresh places an existing ring and never makes one, so it may be called whether or not the ring
 * shows.
 */
#include "platform/ui/FocusRing.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

namespace {
constexpr double ringWidth = 2.5;
const char* const ringName = "focusRing";
}  // namespace

// Blue with a thin white edge, so that it shows on light and dark backgrounds alike.
class FocusRing::Ring : public QWidget {
public:
    Ring(QWidget& control, double radius) : QWidget(&control), radius_(radius) {
        setObjectName(QString::fromLatin1(ringName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path: half a pixel in keeps the white line, 1 wide, inside the
        // widget.
        const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(255, 255, 255, 220), 1));
        painter.drawRoundedRect(outer, radius_, radius_);
        // 1 + 1.25 = 2.25, so the blue line runs from 1 to 3.5 inside the edge, just within the
        // white one; a radius of 6 becomes 3.75 to follow the same curve.
        const double inset = 1 + ringWidth / 2;
        painter.setPen(QPen(View::systemBlue(), ringWidth));
        const double inner = std::max(0.0, radius_ - inset);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), inner, inner);
    }

private:
    double radius_;
};

FocusRing::FocusRing(QWidget& control, std::function<QRect()> area)
    : QObject(&control), control_(control), area_(std::move(area)) {
    control_.installEventFilter(this);
}

FocusRing::~FocusRing() = default;

bool FocusRing::isShown() const {
    const QWidget* ring = ring_.data();
    return ring != nullptr && ring->isVisible();
}

bool FocusRing::hasKeyboardFocus() const { return fromKeyboard_ && control_.hasFocus(); }

QWidget* FocusRing::ringOf(const QWidget& control) {
    for (QObject* child : control.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A ring that hide has dropped stays a child until deleteLater takes effect; the
        // visibility test leaves it out.
        if (widget != nullptr && widget->objectName() == QLatin1String(ringName) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void FocusRing::show() {
    if (ring_ == nullptr) {
        const auto* view = qobject_cast<const View*>(&control_);
        // Read only when a ring is made, so a new corner radius shows with the next ring. 6 serves
        // for square corners and plain widgets.
        const double radius = view != nullptr && view->cornerRadius() > 0 ? view->cornerRadius() : 6;
        ring_ = new Ring(control_, radius);
    }
    refresh();
}

void FocusRing::hide() {
    // Gone rather than hidden, so that nothing of it stays among the control's children.
    if (QWidget* ring = ring_.data()) {
        ring->hide();
        ring->deleteLater();
    }
    // Cleared at once: deletion comes later, and a quick return of the focus must get a new ring.
    ring_ = nullptr;
}

void FocusRing::refresh() {
    QWidget* ring = ring_.data();
    if (ring == nullptr) return;
    const QRect area = (area_ ? area_() : control_.rect()) & control_.rect();
    // Nothing of the area lies inside the control, as with a row scrolled out of sight. The ring
    // is hidden but kept, so a later refresh can show it again.
    if (area.isEmpty()) {
        ring->hide();
        return;
    }
    ring->setGeometry(area);
    ring->raise();
    ring->show();
    ring->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &control_) return false;
    switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent*>(event)->reason()) {
                case Qt::TabFocusReason:
                case Qt::BacktabFocusReason:
                    fromKeyboard_ = true;
                    break;
                case Qt::ActiveWindowFocusReason:
                case Qt::PopupFocusReason:
                case Qt::OtherFocusReason:
                    break;  // the focus comes back, or code moved it: the ring stays as it was
                default:
                    fromKeyboard_ = false;
                    break;
            }
            if (fromKeyboard_) show();
            break;
        case QEvent::FocusOut: {
            // The user moving on forgets the ring; code lending the focus (an alert, the window
            // coming forward) gives it back with the focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Example: Tab sets the flag; an alert takes the focus with OtherFocusReason, so the
            // ring goes but the flag stays; the focus coming back with OtherFocusReason shows a
            // ring again. Leaving by a click clears the flag.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::OtherFocusReason) {
                fromKeyboard_ = false;
            }
            hide();
            break;
        }
        case QEvent::Resize:
        case QEvent::Show:
            refresh();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace peregra::platform::ui
