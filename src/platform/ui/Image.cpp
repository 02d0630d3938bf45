/*
 * Turns resources, encoded bytes or a QImage into one shared, immutable Data, which holds either
 * SVG source or a bitmap, with its size in points. Drawing goes through toImage: pixmap calls it
 * with a size in pixels, and icon goes through pixmap. Input that cannot be read gives the null
 * image. The rendering mode is only carried along here; the caller decides whether to pass a tint.
 */
#include "platform/ui/Image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <map>
#include <mutex>

namespace peregra::platform::ui {

struct Image::Data {
    std::string name;
    QByteArray svg;  // vector source, drawn anew at every size
    QImage bitmap;   // or a decoded bitmap
    QSizeF size;
};

namespace {

// A guess from the first 512 bytes. XML of another kind passes too; svgSize then gives an empty
// size for what the renderer cannot read.
bool looksLikeSvg(const QByteArray& data) {
    const QByteArray head = data.left(512).trimmed();
    return head.startsWith("<?xml") || head.startsWith("<svg") || head.contains("<svg");
}

QSizeF svgSize(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    return QSizeF(renderer.defaultSize());
}

}  // namespace

// Assets are read once; names may be asked for from any thread.
namespace {
std::mutex assetMutex;
std::map<std::string, std::shared_ptr<const Image::Data>>& assetCache() {
    static std::map<std::string, std::shared_ptr<const Image::Data>> cache;
    return cache;
}
}  // namespace

Image Image::named(const std::string& name) {
    Image image;
    if (name.empty()) return image;
    {
        // Held for the lookup only, so reading a file does not block other threads.
        std::lock_guard<std::mutex> lock(assetMutex);
        auto found = assetCache().find(name);
        if (found != assetCache().end()) {
            image.data_ = found->second;
            return image;
        }
    }
    const QString base = QStringLiteral(":/images/") + QString::fromStdString(name);
    auto data = std::make_shared<Data>();
    data->name = name;
    QFile svgFile(base + QStringLiteral(".svg"));
    if (svgFile.open(QIODevice::ReadOnly)) {
        data->svg = svgFile.readAll();
        data->size = svgSize(data->svg);
        // An SVG that opens but has no usable size does not fall back to the PNG. Failures are not
        // cached, so the name is looked up again next time.
        if (data->size.isEmpty()) return image;
    } else {
        QImage bitmap(base + QStringLiteral(".png"));
        if (bitmap.isNull()) return image;
        // Points, not pixels: 60 × 40 pixels at a ratio of 2 give 30 × 20.
        data->size = QSizeF(bitmap.size()) / bitmap.devicePixelRatio();
        data->bitmap = std::move(bitmap);
    }
    std::lock_guard<std::mutex> lock(assetMutex);
    // Another thread may have stored the name meanwhile; emplace keeps the first entry, and taking
    // that one makes both images share data and compare equal.
    image.data_ = assetCache().emplace(name, std::move(data)).first->second;
    return image;
}

Image Image::fromData(const QByteArray& bytes) {
    Image image;
    if (bytes.isEmpty()) return image;
    if (looksLikeSvg(bytes)) {
        const QSizeF size = svgSize(bytes);
        if (size.isEmpty()) return image;
        auto data = std::make_shared<Data>();
        data->svg = bytes;
        data->size = size;
        image.data_ = std::move(data);
        return image;
    }
    QImage bitmap;
    if (!bitmap.loadFromData(bytes) || bitmap.isNull()) return image;
    return fromQImage(bitmap);
}

Image Image::fromQImage(const QImage& bitmap) {
    Image image;
    if (bitmap.isNull()) return image;
    auto data = std::make_shared<Data>();
    data->bitmap = bitmap;
    data->size = QSizeF(bitmap.size()) / bitmap.devicePixelRatio();
    image.data_ = std::move(data);
    return image;
}

const std::string& Image::name() const {
    // A reference is returned, so the empty name must outlive the call.
    static const std::string none;
    return data_ ? data_->name : none;
}

QSizeF Image::size() const { return data_ ? data_->size : QSizeF(); }

Image Image::withRenderingMode(RenderingMode mode) const {
    Image copy = *this;
    copy.mode_ = mode;
    return copy;
}

QImage Image::toImage(const QSize& pixelSize, const QColor& tint) const {
    if (!data_ || pixelSize.isEmpty()) return {};
    QImage result(pixelSize, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // An SVG keeps its proportions inside the box, while a bitmap is stretched to fill it.
        if (!data_->svg.isEmpty()) {
            QSvgRenderer renderer(data_->svg);
            renderer.setAspectRatioMode(Qt::KeepAspectRatio);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
        } else {
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixelSize)), data_->bitmap);
        }
        if (tint.isValid()) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so transparent parts
            // stay clear.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), tint);
        }
    }
    return result;
}

QPixmap Image::pixmap(const QSizeF& size, qreal scale, const QColor& tint) const {
    const QSize pixels(qRound(size.width() * scale), qRound(size.height() * scale));
    QPixmap pixmap = QPixmap::fromImage(toImage(pixels, tint));
    // 24 × 24 points at a scale of 2 are drawn as 48 × 48 pixels; the ratio makes the pixmap
    // measure 24 × 24 again.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon Image::icon(const QColor& tint) const {
    QIcon icon;
    if (!data_) return icon;
    // Drawn at both densities so that Qt can pick the one that suits the screen.
    for (const qreal scale : {1.0, 2.0}) icon.addPixmap(pixmap(size(), scale, tint));
    return icon;
}

}  // namespace peregra::platform::ui
