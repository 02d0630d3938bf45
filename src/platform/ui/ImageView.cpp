/*
 * Paints an image centred in the view, sized by the content mode, after the base view has painted.
 * The scaled pixmap is kept in drawn_ and made anew only when something it depends on has changed.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

namespace peregra::platform::ui {

ImageView::ImageView(QWidget* parent) : View(parent) {}

ImageView::ImageView(const QRectF& frame, QWidget* parent) : View(frame, parent) {}

ImageView::~ImageView() = default;

void ImageView::setImage(const Image& image) {
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    update();
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF bounds(size());
    QSizeF drawn = image_.size();
    // An image of 200 × 100 in a view of 100 × 100 is drawn 100 × 50 by scaleAspectFit and 200 ×
    // 100 by scaleAspectFill; center keeps the image's own size.
    switch (contentMode_) {
        case ContentMode::scaleToFill:
            drawn = bounds;
            break;
        case ContentMode::scaleAspectFit:
            drawn.scale(bounds, Qt::KeepAspectRatio);
            break;
        case ContentMode::scaleAspectFill:
            drawn.scale(bounds, Qt::KeepAspectRatioByExpanding);
            break;
        case ContentMode::center:
            break;
    }
    if (drawn.isEmpty()) return;
    // Negative where the image is larger: a width of 200 in 100 starts at -50, so both sides are
    // cut evenly.
    const QPointF origin((bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2);
    const QColor tint = image_.drawsAsTemplate(false) ? tintColor() : QColor();
    const qreal scale = devicePixelRatioF();
    // Compared at paint time, so the setters and a change of size, tint or screen need not clear
    // the cache.
    if (!(drawn_.image == image_ && drawn_.size == drawn && drawn_.scale == scale && drawn_.tint == tint)) {
        drawn_ = Drawn{image_, drawn, scale, tint, image_.pixmap(drawn, scale, tint)};
    }
    painter.setClipRect(rect());
    painter.drawPixmap(origin, drawn_.pixmap);
}

}  // namespace peregra::platform::ui
