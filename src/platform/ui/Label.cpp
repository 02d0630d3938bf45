#include "platform/ui/Label.h"

#include <QLabel>

namespace peregra::platform::ui {

Label::Label(QWidget* parent) : View(parent) { setUp(); }

Label::Label(const QRectF& frame, QWidget* parent) : View(parent) {
    setUp();
    setFrame(frame);
}

Label::~Label() = default;

void Label::setUp() {
    label_ = new QLabel(this);  // owned by this view
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyFont();
    setTextColor(textColor_);
}

std::string Label::text() const { return label_->text().toStdString(); }

void Label::setText(const std::string& text) { label_->setText(QString::fromStdString(text)); }

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, color);
    label_->setPalette(palette);
}

void Label::setFontSize(double points) {
    fontSize_ = points;
    applyFont();
}

void Label::setBold(bool bold) {
    bold_ = bold;
    applyFont();
}

void Label::applyFont() {
    QFont font = label_->font();
    font.setPixelSize(qRound(fontSize_));
    font.setBold(bold_);
    label_->setFont(font);
}

Qt::Alignment Label::textAlignment() const { return label_->alignment(); }

void Label::setTextAlignment(Qt::Alignment alignment) {
    if ((alignment & Qt::AlignVertical_Mask) == 0) alignment |= Qt::AlignVCenter;
    label_->setAlignment(alignment);
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = lines;
    label_->setWordWrap(lines != 1);
}

QSizeF Label::sizeThatFits(double width) const {
    if (numberOfLines_ == 1) return QSizeF(label_->sizeHint());
    return QSizeF(width, label_->heightForWidth(qRound(width)));
}

void Label::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    label_->setGeometry(rect());
}

}  // namespace peregra::platform::ui
