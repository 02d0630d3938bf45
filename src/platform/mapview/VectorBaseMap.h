#pragma once

#include <QCache>
#include <QImage>
#include <QPainterPath>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/maps/BaseMapFile.h"
#include "platform/mapview/MapLayer.h"

namespace peregra::platform::mapview {

// A base map drawn from a base map file as a calm walking map: water and the sea, green,
// buildings, streets by class, footways and steps at close zoom. The file's tiles are decoded
// the first time they come into view and kept; what is drawn is cached as 256-point images of
// the nearest whole zoom level, so a frame mostly scales and copies images.
class VectorBaseMap : public MapLayer {
    Q_OBJECT

public:
    VectorBaseMap(std::shared_ptr<const maps::BaseMapFile> file, QString attribution);
    ~VectorBaseMap() override;

    void paint(QPainter& painter, const MapProjection& projection) override;
    QString attribution() const override { return attribution_; }
    // Forgets the drawn images (they are drawn again when next in view).
    void clearImageCache() { images_.clear(); }

private:
    void paintGeometry(QPainter& painter, const MapProjection& projection);
    const QImage& tileImage(int zoom, int x, int y, qreal scale);

    // One feature as drawn, with the world rectangle it covers so that a tile drawing skips it
    // when it lies elsewhere.
    struct Piece {
        QRectF bounds;
        QPainterPath path;
    };
    struct TilePaths {
        std::array<std::vector<Piece>, maps::baseMapClassCount> areas;
        std::array<std::vector<Piece>, maps::baseMapClassCount> lines;
    };
    const TilePaths& tile(std::size_t band, std::size_t index);

    std::shared_ptr<const maps::BaseMapFile> file_;
    QString attribution_;
    std::vector<std::vector<std::optional<TilePaths>>> tiles_;
    QCache<QString, QImage> images_;
};

}  // namespace peregra::platform::mapview
