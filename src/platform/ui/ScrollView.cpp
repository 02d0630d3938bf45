/*
 * Scrolls by moving one child view to the negated offset. Wheel turns are clamped in userScroll
 * and then take the same path as offsets set by code: setContentOffset stores the offset, places
 * the child and runs the scroll action. A resize places the child again, which also keeps it as
 * wide as the view.
 */
#include "platform/ui/ScrollView.h"

#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

namespace peregra::platform::ui {

ScrollView::ScrollView(QWidget* parent) : View(parent) {
    content_ = new View(this);
    content_->setObjectName(QStringLiteral("contentView"));
    content_->setAutoresizingMask(flexibleWidth);
    placeContent();
}

ScrollView::~ScrollView() = default;

QSizeF ScrollView::contentSize() const { return QSizeF(width(), content_->height()); }

void ScrollView::setContentSize(const QSizeF& size) {
    content_->setSize(width(), qRound(size.height()));
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    const auto apply = [this, offset] {
        if (offset == offset_) return;
        offset_ = offset;
        placeContent();
        if (didScroll_) didScroll_(*this);
    };
    if (animated) {
        View::animate(0.3, apply);
    } else {
        apply();
    }
}

void ScrollView::userScroll(double dy) {
    // Content 1000 high in a view 844 high can scroll by 156; content shorter than the view gives
    // 0.
    const double largest = std::max(0.0, contentSize().height() - height());
    setContentOffset(QPointF(offset_.x(), std::clamp(offset_.y() + dy, 0.0, largest)));
}

void ScrollView::placeContent() {
    content_->move(qRound(-offset_.x()), qRound(-offset_.y()));
    if (content_->width() != width()) content_->setSize(width(), content_->height());
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    placeContent();
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    // A wheel step of 120 scrolls 30 points, negated because turning up must lower the offset.
    userScroll(-event->angleDelta().y() / 4.0);
    event->accept();
}

}  // namespace peregra::platform::ui
