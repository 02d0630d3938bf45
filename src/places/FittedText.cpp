#include "places/FittedText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

namespace peregra {

namespace {

constexpr const char* kFullText = "peregraFullText";
constexpr const char* kLines = "peregraLines";

QString cut(const QLabel& label, const QString& full, int lines) {
    // Until the label is on screen its width means nothing; the whole text waits there.
    if (!label.isVisible()) return full;
    const int width = std::max(1, label.contentsRect().width());
    const QFontMetrics metrics(label.font());
    if (lines <= 1) return metrics.elidedText(full, Qt::ElideRight, width);
    QTextLayout layout(full, label.font());
    layout.beginLayout();
    QStringList shown;
    for (int line = 0; line < lines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) break;
        textLine.setLineWidth(width);
        if (line == lines - 1) {
            // The last line takes the rest, shortened with an ellipsis when it does not fit.
            shown << metrics.elidedText(full.mid(textLine.textStart()), Qt::ElideRight, width);
        } else {
            shown << full.mid(textLine.textStart(), textLine.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return shown.join('\n');
}

// Cuts the label's text again when its size changes; a child of the label.
class Refitter : public QObject {
public:
    explicit Refitter(QLabel* label) : QObject(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                label->setText(cut(*label, fittedText(*label), label->property(kLines).toInt()));
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void showFitted(QLabel& label, const QString& text, int lines) {
    if (!label.property(kLines).isValid()) {
        new Refitter(&label);  // owned by the label
        label.setWordWrap(false);
    }
    label.setProperty(kFullText, text);
    label.setProperty(kLines, std::max(1, lines));
    label.setText(cut(label, text, std::max(1, lines)));
}

QString fittedText(const QLabel& label) { return label.property(kFullText).toString(); }

}  // namespace peregra
