/*
 * Shows a title and image through a child Qt button that fills the control. The setters store what
 * to draw and request a repaint; Face reads those values from its owner when it paints. A click
 * goes the other way, from the Qt button's clicked signal to sendAction.
 */
#include "platform/ui/Button.h"

#include <QPainter>

namespace peregra::platform::ui {

class Button::Face : public QAbstractButton {
public:
    explicit Face(Button& owner) : QAbstractButton(&owner), owner_(owner) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = owner_.titleColor_.isValid() ? owner_.titleColor_ : owner_.tintColor();
        // Disabled grey wins over the pressed state and over a title colour.
        if (!isEnabled())
            color = QColor(160, 160, 165);
        else if (isDown())
            color.setAlphaF(0.4F);
        QRectF area(rect());
        const QString text = QString::fromStdString(owner_.title_);
        QFont font = painter.font();
        font.setPixelSize(qRound(owner_.fontSize_));
        font.setBold(owner_.bold_);
        painter.setFont(font);
        const double textWidth = text.isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(text);
        if (!owner_.image_.isNull()) {
            QSizeF size = owner_.image_.size();
            // Fits the image, enlarging or shrinking it, into a box no wider than the button is
            // high. On a 100 by 40 button a 50 by 25 image becomes 40 by 20; with 34 of text the
            // total is 80, so the image starts at x 10 and the text at 56.
            size.scale(QSizeF(std::min(area.width(), area.height()), area.height()), Qt::KeepAspectRatio);
            const double gap = text.isEmpty() ? 0 : 6;
            const double total = size.width() + gap + textWidth;
            const double x = area.center().x() - total / 2;
            const QColor fill = owner_.image_.drawsAsTemplate(false) ? color : QColor();
            painter.drawPixmap(QPointF(x, area.center().y() - size.height() / 2),
                               owner_.image_.pixmap(size, devicePixelRatioF(), fill));
            area.setLeft(x + size.width() + gap);
            if (!text.isEmpty()) {
                painter.setPen(color);
                painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text);
            }
            return;
        }
        painter.setPen(color);
        painter.drawText(area, Qt::AlignCenter, text);
    }

private:
    Button& owner_;
};

Button::Button(QWidget* parent) : Control(parent) { setUp(); }

Button::Button(const QRectF& frame, QWidget* parent) : Control(parent) {
    // Must come before setFrame, because resizeEvent uses button_.
    setUp();
    setFrame(frame);
}

Button::~Button() = default;

void Button::setUp() {
    button_ = new Face(*this);
    connect(button_, &QAbstractButton::clicked, this, [this] { sendAction(); });
}

void Button::setTitle(const std::string& title) {
    title_ = title;
    // Keeps the Qt button's own text in step; painting uses title_ instead.
    button_->setText(QString::fromStdString(title));
    button_->update();
}

void Button::setTitleColor(const QColor& color) {
    titleColor_ = color;
    button_->update();
}

void Button::setFontSize(double points) {
    fontSize_ = points;
    button_->update();
}

void Button::setBold(bool bold) {
    bold_ = bold;
    button_->update();
}

void Button::setImage(const Image& image) {
    image_ = image;
    button_->update();
}

void Button::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    // Covers the whole control, so a tap anywhere in it reaches the Qt button.
    button_->setGeometry(rect());
}

void Button::tintColorDidChange() { button_->update(); }

}  // namespace peregra::platform::ui
