#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "platform/mapview/BaseMapTilePainter.h"
#include "platform/mapview/MapLayer.h"

namespace peregra::platform::maps {
class BaseMapFile;
}

namespace peregra::platform::mapview {

// A base map drawn from a base map file (BaseMapTilePainter has the look). What is drawn is kept
// as 256-point pictures of the nearest whole zoom level, so a frame mostly scales and copies
// pictures. New tiles are drawn off the frame, on worker threads, the tiles in view first and
// then a ring around them; until a tile's picture is back the frame shows the part of a coarser
// level's picture that covers it (else the finer level's), and the layer reports changed()
// when it arrives. Only a frame that has nothing at all to show draws its tiles at once.
class VectorBaseMap : public MapLayer {
    Q_OBJECT

public:
    // The drawn pictures kept, in bytes of pixels: 384 tiles at one pixel a point, 40 at three.
    static constexpr qint64 pictureCacheBytes = 96LL * 1024 * 1024;
    // Tiles being drawn at once, at most (each a picture in the making).
    static constexpr int tilesInFlight = 4;

    VectorBaseMap(std::shared_ptr<const maps::BaseMapFile> file, QString attribution);
    ~VectorBaseMap() override;

    void paint(QPainter& painter, const MapProjection& projection) override;
    QString attribution() const override { return attribution_; }
    // Forgets the drawn pictures (they are drawn again when next in view).
    void clearImageCache() { pictures_.clear(); }
    // Whether the last frame showed every tile in view from its own picture.
    bool lastFrameComplete() const { return lastFrameComplete_; }
    // Whether tiles the last frame asked for (in view or around it) are still being drawn.
    bool isDrawingTiles() const { return !drawing_.isEmpty(); }

private:
    bool drawStandIn(QPainter& painter, const TileKey& key, const QRectF& target);
    void drawNext();
    void finishDrawing(const TileKey& key, BaseMapTilePainter::Picture picture);
    void keep(const TileKey& key, QImage image);
    void report(const BaseMapTilePainter::Picture& picture);

    std::shared_ptr<const BaseMapTilePainter> painter_;
    QString attribution_;
    QCache<TileKey, QImage> pictures_;
    // The tiles frames asked for, nearest first, each with whether a frame showed it missing.
    struct Wanted {
        TileKey key;
        bool inView;
    };
    static constexpr std::size_t maxWanted = 128;
    std::vector<Wanted> wanted_;
    // Those being drawn, the same way.
    QHash<TileKey, bool> drawing_;
    bool lastFrameComplete_ = true;
    QSet<QString> reported_;
    QThreadPool workers_;
};

}  // namespace peregra::platform::mapview
