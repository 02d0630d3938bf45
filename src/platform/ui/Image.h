#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <memory>
#include <string>

namespace peregra::platform::ui {

// An image: an asset of the application's resources looked up by name, or a decoded bitmap.
// A cheap value (shared, immutable data); a default-made Image is the null image. Making and
// copying an Image is safe on any thread; painting it belongs on the main thread.
class Image {
public:
    // Template images are drawn in the tint colour of the view that shows them; original ones
    // with their own colours.
    enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

    Image() = default;

    // The asset ":/images/<name>.svg" (else ".png") of the Qt resources; the null image when
    // neither exists.
    static Image named(const std::string& name);
    // Decodes encoded bytes (PNG, JPEG, SVG ...); the null image when they are no image.
    static Image fromData(const QByteArray& data);
    static Image fromQImage(const QImage& image);

    bool isNull() const { return data_ == nullptr; }
    // The asset name, empty for decoded images.
    const std::string& name() const;
    // The intrinsic size in points.
    QSizeF size() const;

    RenderingMode renderingMode() const { return mode_; }
    Image withRenderingMode(RenderingMode mode) const;
    // Whether the image is drawn in the tint colour where `automatic` means `templateByDefault`
    // (bars and tab items draw automatic images as templates, image views as originals).
    bool drawsAsTemplate(bool templateByDefault) const {
        return mode_ == RenderingMode::alwaysTemplate ||
               (mode_ == RenderingMode::automatic && templateByDefault);
    }

    // Draws the image scaled to `size` points (device pixel ratio `scale`), filled with `tint`
    // when the colour is valid.
    QPixmap pixmap(const QSizeF& size, qreal scale = 1.0, const QColor& tint = QColor()) const;
    QImage toImage(const QSize& pixelSize, const QColor& tint = QColor()) const;
    QIcon icon(const QColor& tint = QColor()) const;

    // Same data (the same asset or the same decoded bitmap).
    bool operator==(const Image& other) const { return data_ == other.data_ && mode_ == other.mode_; }

    struct Data;  // the shared pixels or vector source; defined in Image.cpp

private:
    std::shared_ptr<const Data> data_;
    RenderingMode mode_ = RenderingMode::automatic;
};

}  // namespace peregra::platform::ui
