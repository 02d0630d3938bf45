/*
 * Shows a row of titles with one selected, painting everything itself and laying invisible buttons
 * on top to catch taps. Taps and the keyboard's press both end in choose, which runs the action;
 * selection by code does not. The selected and the focused segment are separate indices: arrow
 * keys move only the focus ring until a press selects. New titles rebuild the buttons, and a
 * resize lays them out again.
 */
#include "platform/ui/SegmentedControl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace peregra::platform::ui {

namespace {
// Segment buttons are drawn by the control; they only take the taps.
class SegmentButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};
}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> titles, QWidget* parent)
    : Control(parent), titles_(std::move(titles)) {
    if (!titles_.empty()) selected_ = 0;
    setSize(200, 32);
    rebuild();
}

SegmentedControl::~SegmentedControl() = default;

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    // A selection past the new end falls back to the first segment, or to -1 when no titles are
    // left; a valid index stays, even if its title changed. The action does not run.
    if (selected_ >= numberOfSegments()) selected_ = numberOfSegments() > 0 ? 0 : -1;
    rebuild();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // -1 is accepted and clears the selection; other indices out of range leave it unchanged.
    if (index < -1 || index >= numberOfSegments()) return;
    selected_ = index;
    update();
}

QAbstractButton* SegmentedControl::segmentButton(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)].data();
}

void SegmentedControl::rebuild() {
    for (auto& entry : buttons_) {
        // Deletion is deferred because the action run by a button's click may itself call
        // setTitles, and that button is still handling the click.
        if (QAbstractButton* button = entry.data()) button->deleteLater();
    }
    buttons_.clear();
    for (int index = 0; index < numberOfSegments(); ++index) {
        auto* button = new SegmentButton(this);
        button->setCursor(Qt::PointingHandCursor);
        // Focus must stay on the control, whose key handling moves the ring.
        button->setFocusPolicy(Qt::NoFocus);
        button->setText(QString::fromStdString(titleForSegment(index)));
        connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        // Qt does not show a child by itself when it is added to a parent already on screen.
        button->show();
        buttons_.emplace_back(button);
    }
    layoutSegments();
    update();
}

void SegmentedControl::choose(int index) {
    // Choosing the selected segment again does nothing. Otherwise the index is stored before the
    // action runs, so the action reads the new selection.
    if (index == selected_) return;
    selected_ = index;
    update();
    sendAction();
}

int SegmentedControl::focusedSegmentIndex() const {
    if (!hasFocus() || focused_ < 0 || focused_ >= numberOfSegments()) return -1;
    return focused_;
}

// Tab and Backtab put the ring on the selected segment, or on the first when none is selected.
// Focus gained for other reasons, such as the window becoming active again, leaves a valid ring
// position alone.
void SegmentedControl::focusInEvent(QFocusEvent* event) {
    Control::focusInEvent(event);
    // Coming back to the control, the ring starts on the selected segment.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason || focused_ < 0 ||
        focused_ >= numberOfSegments()) {
        focused_ = selected_ >= 0 ? selected_ : (numberOfSegments() > 0 ? 0 : -1);
    }
    refreshFocusRing();
}

void SegmentedControl::press() {
    if (focused_ >= 0 && focused_ < numberOfSegments()) choose(focused_);
}

bool SegmentedControl::handleKey(QKeyEvent& event) {
    const int step = event.key() == Qt::Key_Right ? 1 : event.key() == Qt::Key_Left ? -1 : 0;
    // Arrow keys may carry the keypad modifier (they do on macOS), so it is ignored; with Shift,
    // Ctrl or another modifier the key is not handled.
    if (step == 0 || numberOfSegments() == 0 || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The ring stops at either end instead of wrapping around. From -1, both directions land on
    // segment 0.
    focused_ = std::clamp(focused_ + step, 0, numberOfSegments() - 1);
    refreshFocusRing();
    return true;
}

QRect SegmentedControl::focusRingArea() const {
    const QAbstractButton* segment = segmentButton(focusedSegmentIndex());
    // With no focused segment, the ring surrounds the whole control.
    return segment != nullptr ? segment->geometry() : rect();
}

void SegmentedControl::layoutSegments() {
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    for (int index = 0; index < count; ++index) {
        QAbstractButton* button = buttons_[static_cast<std::size_t>(index)].data();
        if (button == nullptr) continue;
        // Multiplying before dividing spreads the rounding and leaves no gaps: 200 wide with three
        // segments gives edges 0, 66, 133 and 200.
        const int left = width() * index / count;
        const int right = width() * (index + 1) / count;
        button->setGeometry(left, 0, right - left, height());
    }
    refreshFocusRing();
}

void SegmentedControl::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    layoutSegments();
}

void SegmentedControl::paintEvent(QPaintEvent* event) {
    Control::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = isEnabled() ? tintColor() : QColor(190, 190, 195);
    // The half-pixel inset lets the one-pixel outline fall on whole pixels.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int count = numberOfSegments();
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    for (int index = 0; index < count; ++index) {
        const double left = outline.left() + outline.width() * index / count;
        const double right = outline.left() + outline.width() * (index + 1) / count;
        const QRectF segment(left, outline.top(), right - left, outline.height());
        if (index == selected_) {
            QPainterPath path;
            path.addRoundedRect(outline, 6, 6);
            painter.save();
            // Filling the whole rounded outline clipped to one segment rounds only the corners at
            // the control's ends. The restore lifts the clip before the title is drawn.
            painter.setClipRect(segment);
            painter.fillPath(path, tint);
            painter.restore();
        }
        painter.setPen(index == selected_ ? QColor(Qt::white) : tint);
        painter.drawText(segment, Qt::AlignCenter, QString::fromStdString(titleForSegment(index)));
        if (index > 0) {
            painter.setPen(QPen(tint, 1));
            painter.drawLine(QPointF(left, outline.top()), QPointF(left, outline.bottom()));
        }
    }
    // Drawn last, so that the selected segment's fill does not cover the outline.
    painter.setPen(QPen(tint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 6, 6);
}

}  // namespace peregra::platform::ui
