#pragma once

#include <QCache>
#include <QImage>
#include <QSet>
#include <QString>
#include <memory>
#include <string>

#include "platform/mapview/MapLayer.h"
#include "platform/net/HttpExchange.h"

namespace peregra::platform::mapview {

// A base map of 256-point raster tiles fetched from an address template holding {z}, {x} and
// {y} (https only; plain http only from a loopback host), cached on disk in `cacheDirectory`
// and in memory. Tiles that have not arrived leave the plain background; each arrival paints
// again.
class RasterTileLayer : public MapLayer {
    Q_OBJECT

public:
    static constexpr int maxTileZoom = 19;

    RasterTileLayer(QString urlTemplate, QString attribution, const QString& cacheDirectory);
    ~RasterTileLayer() override;

    // Whether the template may be fetched at all.
    static bool acceptsTemplate(const QString& urlTemplate);

    void paint(QPainter& painter, const MapProjection& projection) override;
    QString attribution() const override { return attribution_; }

    // Tiles asked of the network so far (for tests).
    int requestsSent() const { return requestsSent_; }

private:
    void fetch(int z, int x, int y);
    void finishFetch(const QString& key, const net::HttpResponse& answer);
    static QString keyText(int z, int x, int y);

    QString template_;
    QString attribution_;
    std::string cacheDirectory_;
    bool usable_;
    QCache<QString, QImage> images_;
    QSet<QString> pending_;
    QSet<QString> failed_;
    int requestsSent_ = 0;
};

}  // namespace peregra::platform::mapview
