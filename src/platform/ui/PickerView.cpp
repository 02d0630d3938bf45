/*
 * Draws columns of rows around a fixed middle band and lets the user turn them by key, drag, tap
 * or wheel. reloadAllComponents copies row counts and titles from the data source and delegate
 * into components_, and painting and input work from that copy, so changed data needs a reload.
 * User input ends in userSelectRow, which tells the delegate; selectRow changes the selection
 * silently and also serves as the live preview during a drag.
 */
#include "platform/ui/PickerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"

namespace peregra::platform::ui {

namespace {
// A press that moves less than this is a tap on a row.
constexpr double kDragThreshold = 6;
// One notch of a mouse wheel.
constexpr double kWheelNotch = 120;
const QColor kBandColor(118, 118, 128, 30);
}  // namespace

PickerView::PickerView(QWidget* parent) : View(parent) { setUp(); }

PickerView::PickerView(const QRectF& frame, QWidget* parent) : View(frame, parent) { setUp(); }

PickerView::~PickerView() = default;

void PickerView::setUp() {
    installAccessibility();
    setAccessibleName(tr("Picker"));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // With several columns the ring surrounds the focused one, otherwise the whole picker. The
    // rectangle is rounded outwards, so a column of fractional width is fully enclosed.
    focusRing_ = new FocusRing(*this, [this] {
        return numberOfComponents() > 1 ? componentRect(focused_).toAlignedRect() : rect();
    });
}

void PickerView::keyPressEvent(QKeyEvent* event) {
    // Arrow keys on the numeric keypad carry KeypadModifier, so that one is let through.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || numberOfComponents() == 0)
        return View::keyPressEvent(event);
    // A reload may have left fewer columns than when focused_ was last set.
    focused_ = std::clamp(focused_, 0, numberOfComponents() - 1);
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (numberOfRowsInComponent(focused_) > 0) {
                const int row = selectedRowInComponent(focused_) + (event->key() == Qt::Key_Down ? 1 : -1);
                // At the first or last row the key is still accepted, but nothing is selected and
                // the delegate isn't called.
                if (row >= 0 && row < numberOfRowsInComponent(focused_)) userSelectRow(row, focused_);
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            focused_ =
                std::clamp(focused_ + (event->key() == Qt::Key_Right ? 1 : -1), 0, numberOfComponents() - 1);
            focusRing_->refresh();
            break;
        default:
            return View::keyPressEvent(event);
    }
    event->accept();
}

// Reloads at once, so the data source must be ready to answer before it is passed in.
void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate* delegate) {
    delegate_ = delegate;
    // Titles come from the delegate, so the cached ones have to be read again.
    reloadAllComponents();
}

// Keeps each column's selection where it can: row 7 becomes 4 when only 5 rows are left, and 0
// when none are. Negative counts are taken as 0, and without a delegate the rows exist with empty
// titles. The delegate isn't told of a selection moved this way.
void PickerView::reloadAllComponents() {
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(*this)) : 0;
    components_.resize(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        Component& component = components_[static_cast<std::size_t>(c)];
        const int rows = std::max(0, dataSource_->numberOfRowsInComponent(*this, c));
        component.titles.clear();
        component.titles.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            component.titles.push_back(delegate_ ? delegate_->titleForRow(*this, r, c) : "");
        component.selected = std::clamp(component.selected, 0, std::max(0, rows - 1));
    }
    update();
}

// Gives 0 for a column out of range, which the other methods rely on as their bounds check.
int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return static_cast<int>(components_[static_cast<std::size_t>(component)].titles.size());
}

std::string PickerView::titleForRow(int row, int component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return components_[static_cast<std::size_t>(component)].titles[static_cast<std::size_t>(row)];
}

// Returns -1 for an empty or unknown column.
int PickerView::selectedRowInComponent(int component) const {
    if (numberOfRowsInComponent(component) == 0) return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(int row, int component, bool /*animated*/) {
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    components_[static_cast<std::size_t>(component)].selected = std::clamp(row, 0, rows - 1);
    update();
}

// Calls the delegate even if the row was already selected. The call comes last, so the delegate
// already sees the new selection.
void PickerView::userSelectRow(int row, int component) {
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    const int selected = std::clamp(row, 0, rows - 1);
    components_[static_cast<std::size_t>(component)].selected = selected;
    update();
    if (delegate_) delegate_->didSelectRow(*this, selected, component);
}

QRectF PickerView::componentRect(int component) const {
    const double width =
        numberOfComponents() > 0 ? bounds().width() / numberOfComponents() : bounds().width();
    return {component * width, 0, width, bounds().height()};
}

// With three columns in a width of 300, x 250 gives column 2; x 300 would give 3 and is clamped to
// 2. Returns -1 when there are no columns.
int PickerView::componentAt(double x) const {
    if (numberOfComponents() == 0 || width() <= 0) return -1;
    return std::clamp(static_cast<int>(x / (bounds().width() / numberOfComponents())), 0,
                      numberOfComponents() - 1);
}

void PickerView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = bounds().height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBandColor);
    painter.drawRoundedRect(QRectF(4, middle - rowHeight / 2, bounds().width() - 8, rowHeight), 8, 8);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    for (int c = 0; c < numberOfComponents(); ++c) {
        const Component& component = components_[static_cast<std::size_t>(c)];
        const QRectF column = componentRect(c);
        // Rows needed to fill half the height, plus one to spare. If rows were 40 high in a view
        // of 200, middle is 100 and this is 3 + 1, so offsets -4 to 4 are tried.
        const int visible = static_cast<int>(std::ceil(middle / rowHeight)) + 1;
        for (int offset = -visible; offset <= visible; ++offset) {
            const int row = component.selected + offset;
            if (row < 0 || row >= static_cast<int>(component.titles.size())) continue;
            const double y = middle + offset * rowHeight - rowHeight / 2;
            // Rows fade and shrink away from the band, as on a turning wheel.
            const double distance = std::min(1.0, std::abs(offset * rowHeight) / std::max(1.0, middle));
            QColor color(0, 0, 0);
            // The selected row is opaque. With those sizes the next row is at distance 0.4 and
            // gets 0.55 * 0.76, about 0.42; from distance 1 on the alpha stays at 0.22.
            color.setAlphaF(offset == 0 ? 1.0 : 0.55 * (1.0 - 0.6 * distance));
            painter.setPen(color);
            painter.drawText(QRectF(column.left(), y, column.width(), rowHeight), Qt::AlignCenter,
                             QString::fromStdString(component.titles[static_cast<std::size_t>(row)]));
        }
    }
}

// Only records the press; the selection changes on a move or on release. In an empty column
// dragStartRow_ is -1, which makes the later handlers pass the event on.
void PickerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return View::mousePressEvent(event);
    pressedComponent_ = componentAt(event->position().x());
    pressY_ = event->position().y();
    dragStartRow_ = selectedRowInComponent(pressedComponent_);
    dragged_ = false;
    event->accept();
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedComponent_ < 0 || dragStartRow_ < 0) return View::mouseMoveEvent(event);
    const double moved = event->position().y() - pressY_;
    // Once a drag has begun, moving back within the threshold still counts as dragging.
    if (!dragged_ && std::abs(moved) < kDragThreshold) return;
    dragged_ = true;
    // Dragging up brings later rows into the band.
    const int row = dragStartRow_ - static_cast<int>(std::lround(moved / rowHeight));
    // Always counted from the starting row, so rounding doesn't add up. With rows 40 high, moving
    // up 60 from row 5 rounds -1.5 to -2 and selects row 7. The delegate isn't told until release.
    selectRow(row, pressedComponent_, false);
    event->accept();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    const int component = pressedComponent_;
    // Cleared first, so later moves are ignored until the next press.
    pressedComponent_ = -1;
    if (component < 0 || dragStartRow_ < 0) return View::mouseReleaseEvent(event);
    event->accept();
    if (dragged_) {
        // The drag already selected this row; this call reports it to the delegate once.
        userSelectRow(selectedRowInComponent(component), component);
        return;
    }
    const double middle = bounds().height() / 2;
    // Counts rows from the band's top edge. In a view of 200 with rows of 40 the band spans 80 to
    // 120: a tap at 130 gives 1, and one at 70 gives -0.25, which floor turns into -1 where a
    // plain cast would give 0.
    const int offset =
        static_cast<int>(std::floor((event->position().y() - (middle - rowHeight / 2)) / rowHeight));
    userSelectRow(selectedRowInComponent(component) + offset, component);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    const int component = componentAt(event->position().x());
    if (component < 0 || numberOfRowsInComponent(component) == 0) return View::wheelEvent(event);
    // Fine-grained wheels send parts of a notch, which are saved up: three deltas of 50 make 150,
    // which turns one row and leaves 30.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = static_cast<int>(wheelRemainder_ / kWheelNotch);
    event->accept();
    if (notches == 0) return;
    wheelRemainder_ -= notches * kWheelNotch;
    // Turning the wheel away from the user brings earlier rows into the band.
    userSelectRow(selectedRowInComponent(component) - notches, component);
}

}  // namespace peregra::platform::ui
