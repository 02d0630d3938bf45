#pragma once

#include <QAbstractButton>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace peregra::platform::ui {

// A tappable title and/or image, drawn in the tint colour (system style) or in the title
// colour, greyed when disabled. The action runs on a tap.
class Button : public Control {
    Q_OBJECT

public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QRectF& frame, QWidget* parent = nullptr);
    ~Button() override;

    std::string title() const { return title_; }
    void setTitle(const std::string& title);
    // An invalid colour: the tint colour.
    void setTitleColor(const QColor& color);
    void setFontSize(double points);
    void setBold(bool bold);
    const Image& image() const { return image_; }
    void setImage(const Image& image);

    // The Qt button underneath (QTest::mouseClick on it taps as the user does).
    QAbstractButton* qButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void tintColorDidChange() override;

private:
    class Face;
    void setUp();

    QAbstractButton* button_ = nullptr;
    std::string title_;
    QColor titleColor_;
    double fontSize_ = 17;
    bool bold_ = false;
    Image image_;
};

}  // namespace peregra::platform::ui
