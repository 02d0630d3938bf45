/*
 * Paints a disc with a centred number, wholly from the number and colour given at construction.
 */
#include "routing/StopNumberBadge.h"

#include <QPainter>

namespace peregra {

StopNumberBadge::StopNumberBadge(int number, const QColor& color, QWidget* parent)
    : View(QRectF(0, 0, side, side), parent), number_(number), color_(color) {
    // Lets taps on the badge through to the card beneath, so the row can still be selected there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Stop %1").arg(number));
}

StopNumberBadge::~StopNumberBadge() = default;

void StopNumberBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(color_);
    // The 2-wide pen is centred on the outline, so shrinking by 1 on each side keeps the white
    // ring inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const QString text = QString::number(number_);
    QFont font = painter.font();
    font.setBold(true);
    // Numbers from 100 up get smaller digits to fit the disc.
    font.setPixelSize(text.size() <= 2 ? 13 : 10);
    painter.setFont(font);
    // A thin dark rim keeps the white digits readable on the light green.
    painter.setPen(color_.darker(220));
    // Four copies shifted by 0.7 form the rim; the white text must come last to lie on top of
    // them.
    for (const QPointF offset : {QPointF(-0.7, 0), QPointF(0.7, 0), QPointF(0, -0.7), QPointF(0, 0.7)})
        painter.drawText(QRectF(rect()).translated(offset), Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace peregra
