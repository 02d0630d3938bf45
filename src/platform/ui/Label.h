#pragma once

#include <string>

#include "platform/ui/View.h"

class QLabel;

namespace peregra::platform::ui {

// Static plain text: 17-point system font, black, left-aligned. numberOfLines says how many lines
// the text may take: 1 (the default) shows one line with its line breaks folded to spaces, more
// than 1 wraps at word boundaries, and both end the last line that does not fit in an ellipsis;
// 0 wraps into as many lines as the text needs. The text is cut again whenever the label's size
// changes, since a label in a layout learns its width only once it is laid out. Text is never
// read as markup: whatever the text holds is drawn as it stands.
class Label : public View {
    Q_OBJECT
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(bool bold READ bold WRITE setBold)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(Qt::Alignment textAlignment READ textAlignment WRITE setTextAlignment)
    Q_PROPERTY(int numberOfLines READ numberOfLines WRITE setNumberOfLines)
    Q_PROPERTY(double textInset READ textInset WRITE setTextInset)

public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRectF& frame, QWidget* parent = nullptr);
    ~Label() override;

    // The text as given.
    std::string text() const;
    void setText(const std::string& text);
    void setText(const QString& text);  // for layouts
    void setText(const char* text) { setText(QString::fromUtf8(text)); }
    // The text as drawn now: folded, cut to the lines that fit and ended in an ellipsis.
    std::string shownText() const;

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool bold() const { return bold_; }
    void setBold(bool bold);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // Space kept free of text at the leading and trailing edges, in points.
    double textInset() const { return textInset_; }
    void setTextInset(double points);

    // The size the text needs at `width` points.
    QSizeF sizeThatFits(double width) const;
    // The whole text on one line (or wrapped at the label's width), with the insets.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    void applyFont();
    void refit();
    QString folded() const;

    QLabel* label_ = nullptr;
    QString text_;
    QColor textColor_ = Qt::black;
    double fontSize_ = 17;
    bool bold_ = false;
    int numberOfLines_ = 1;
    double textInset_ = 0;
};

}  // namespace peregra::platform::ui
