#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {

// Shows one image. Template images are drawn in the tint colour.
class ImageView : public View {
    Q_OBJECT

public:
    enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QRectF& frame, QWidget* parent = nullptr);
    ~ImageView() override;

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void tintColorDidChange() override { update(); }

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    // The picture as last drawn, kept for the next paint at the same size, scale and tint (an
    // SVG is rendered, a bitmap scaled, only when one of them changes).
    struct Drawn {
        Image image;
        QSizeF size;
        qreal scale = 0;
        QColor tint;
        QPixmap pixmap;
    };
    Drawn drawn_;
};

}  // namespace peregra::platform::ui
