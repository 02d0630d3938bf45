#pragma once

#include <QString>

class QLabel;

namespace peregra {

// Shows `text` in `label` cut to at most `lines` lines of the label's width, the last line
// ending in an ellipsis when the text is longer; cut again whenever the label is resized, since
// a card learns its width only once it is laid out.
void showFitted(QLabel& label, const QString& text, int lines = 1);

// The text last given to showFitted, before it was cut.
QString fittedText(const QLabel& label);

}  // namespace peregra
