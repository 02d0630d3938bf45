/*
 * Draws plain text through an inner QLabel that is handed text already cut to fit. text_ keeps the
 * full string, and refit derives the drawn one from it, folding line breaks for a one-line label
 * and cutting to the label's width. Changes of text, font, line count, size or visibility lead to
 * refit, so no cut is ever made from an earlier cut. The size methods measure the full text, not
 * the drawn one.
 */
#include "platform/ui/Label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "platform/ui/Accessibility.h"

namespace peregra::platform::ui {

namespace {

// `text` cut to at most `lines` lines of `width`, the last one ending in an ellipsis when the
// rest does not fit on it.
QString cut(const QString& text, const QFont& font, int width, int lines) {
    const QFontMetrics metrics(font);
    if (lines == 1) return metrics.elidedText(text, Qt::ElideRight, width);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (int line = 0; line < lines; ++line) {
        QTextLine textLine = layout.createLine();
        // The text ran out before the line limit.
        if (!textLine.isValid()) break;
        textLine.setLineWidth(width);
        if (line == lines - 1) {
            // The last line is given all the remaining text, not just its own part, so the
            // ellipsis appears exactly when something is left over.
            shown << metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
        } else {
            // Trimming removes the space at which the line was broken, which would shift centred
            // or right-aligned text.
            shown << text.mid(textLine.textStart(), textLine.textLength()).trimmed();
        }
    }
    layout.endLayout();
    // The breaks are explicit because the inner label wraps by itself only when the number of
    // lines is 0.
    return shown.join('\n');
}

}  // namespace

Label::Label(QWidget* parent) : View(parent) { setUp(); }

Label::Label(const QRectF& frame, QWidget* parent) : View(parent) {
    // The inner label must exist before the frame is set, since resizeEvent uses it.
    setUp();
    setFrame(frame);
}

Label::~Label() = default;

void Label::setUp() {
    installAccessibility();
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Clicks go to the Label itself, not to the inner widget that covers it.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyFont();
    setTextColor(textColor_);
}

std::string Label::text() const { return text_.toStdString(); }

void Label::setText(const std::string& text) { setText(QString::fromStdString(text)); }

void Label::setText(const QString& text) {
    text_ = text;
    refit();
    updateGeometry();
}

std::string Label::shownText() const { return label_->text().toStdString(); }

QString Label::folded() const {
    if (numberOfLines_ != 1) return text_;
    QString line = text_;
    // Replaced as a pair first, so that "a\r\nb" becomes "a b" with one space and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : line) {
        if (c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = ' ';
    }
    return line;
}

void Label::refit() {
    const QString whole = folded();
    // Until the label is on screen its width means nothing; the whole text waits there.
    if (numberOfLines_ == 0 || !isVisible()) {
        label_->setText(whole);
        return;
    }
    label_->setText(cut(whole, label_->font(), std::max(1, label_->contentsRect().width()), numberOfLines_));
}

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
    // Sized in pixels, as a point is a pixel here; a fractional size is rounded for drawing while
    // fontSize_ keeps it.
    font.setPixelSize(qRound(fontSize_));
    font.setBold(bold_);
    label_->setFont(font);
    refit();
    updateGeometry();
}

Qt::Alignment Label::textAlignment() const { return label_->alignment(); }

void Label::setTextAlignment(Qt::Alignment alignment) {
    // An alignment with only a horizontal part, such as AlignRight, would otherwise lose the
    // vertical centring.
    if ((alignment & Qt::AlignVertical_Mask) == 0) alignment |= Qt::AlignVCenter;
    label_->setAlignment(alignment);
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, which means no limit.
    numberOfLines_ = std::max(0, lines);
    label_->setWordWrap(numberOfLines_ == 0);
    refit();
    updateGeometry();
}

void Label::setTextInset(double points) {
    textInset_ = std::max(0.0, points);
    label_->setGeometry(rect().adjusted(qRound(textInset_), 0, -qRound(textInset_), 0));
    updateGeometry();
}

QSizeF Label::sizeThatFits(double width) const {
    const int inset = 2 * qRound(textInset_);
    const QFontMetrics metrics(label_->font());
    if (numberOfLines_ == 1) {
        // One line never wraps, so `width` is ignored and the result may be wider than it.
        return QSizeF(metrics.horizontalAdvance(folded()) + inset, metrics.height());
    }
    const int textWidth = std::max(1, qRound(width) - inset);
    if (numberOfLines_ == 0) return QSizeF(width, label_->heightForWidth(textWidth));
    QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text_);
    // The rectangle above is tall enough not to limit the wrapping. Text that wraps to 5 lines
    // under a limit of 3 gets the height of 3 line spacings.
    return QSizeF(width, std::min(needed.height(), metrics.lineSpacing() * numberOfLines_));
}

QSize Label::sizeHint() const {
    // Before the first layout the width is 0, and wrapping is then measured at 320.
    const QSizeF fits = sizeThatFits(width() > 0 ? width() : 320);
    return QSize(qCeil(fits.width()), qCeil(fits.height()));
}

QSize Label::minimumSizeHint() const {
    // Only the insets count towards the width, so a layout may squeeze the label below its text,
    // which is then cut.
    return QSize(2 * qRound(textInset_), QFontMetrics(label_->font()).height());
}

void Label::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The inner label is resized first because refit measures its width.
    label_->setGeometry(rect().adjusted(qRound(textInset_), 0, -qRound(textInset_), 0));
    refit();
}

void Label::showEvent(QShowEvent* event) {
    View::showEvent(event);
    // Text set while the label was hidden was put in whole and is cut only now.
    refit();
}

}  // namespace peregra::platform::ui
