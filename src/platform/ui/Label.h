#pragma once

#include <string>

#include "platform/ui/View.h"

class QLabel;

namespace peregra::platform::ui {

// Static text on a QLabel: 17-point system font, black, left-aligned, one line unless
// numberOfLines is 0 (any number, wrapping) or more than 1.
class Label : public View {
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRectF& frame, QWidget* parent = nullptr);
    ~Label() override;

    std::string text() const;
    void setText(const std::string& text);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    void setBold(bool bold);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // The size the text needs at `width` points.
    QSizeF sizeThatFits(double width) const;

    QLabel* qLabel() const { return label_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp();
    void applyFont();

    QLabel* label_ = nullptr;  // owned by this view
    QColor textColor_ = Qt::black;
    double fontSize_ = 17;
    bool bold_ = false;
    int numberOfLines_ = 1;
};

}  // namespace peregra::platform::ui
