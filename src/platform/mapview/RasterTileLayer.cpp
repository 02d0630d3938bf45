/*
 * Draws the map tiles a view covers from a memory cache and requests those it lacks. A tile
 * travels from paint to fetch, then through the HTTP client to finishFetch, which stores the image
 * and emits changed() so that a later paint finds it. One text key per tile links the image cache
 * with the sets of pending and failed tiles. These have no lock and answers arrive on the main
 * thread, so painting belongs there too.
 */
#include "platform/mapview/RasterTileLayer.h"

#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <cmath>

#include "platform/foundation/Diagnostic.h"
#include "platform/mapview/MapProjection.h"
#include "platform/mapview/MapViewLog.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Loopback.h"

namespace peregra::platform::mapview {

namespace {
// Counted in tiles, not bytes: each image is inserted at QCache's default cost of 1.
constexpr int memoryTiles = 256;
}  // namespace

RasterTileLayer::RasterTileLayer(QString urlTemplate, QString attribution, const QString& cacheDirectory)
    : template_(std::move(urlTemplate)),
      attribution_(std::move(attribution)),
      cacheDirectory_(cacheDirectory.toStdString()),
      usable_(acceptsTemplate(template_)),
      images_(memoryTiles) {
    if (!usable_)
        foundation::diagnostic(lcMapView(), QtWarningMsg,
                               "Error: map tile address refused: it must be https");
}

RasterTileLayer::~RasterTileLayer() = default;

bool RasterTileLayer::acceptsTemplate(const QString& urlTemplate) {
    // The placeholders become 0 so that the check parses an address like those fetch builds.
    const QUrl url(QString(urlTemplate).replace("{z}", "0").replace("{x}", "0").replace("{y}", "0"));
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == "https") return true;
    return url.scheme() == "http" && net::isLoopbackHost(url.host());
}

QString RasterTileLayer::keyText(int z, int x, int y) { return QString("%1/%2/%3").arg(z).arg(x).arg(y); }

void RasterTileLayer::paint(QPainter& painter, const MapProjection& projection) {
    if (!usable_) return;
    // Tiles exist for whole levels only, so zoom 12.6 uses level 13, with 8192 tiles a side.
    const int z = std::clamp(static_cast<int>(std::lround(projection.zoom())), 0, maxTileZoom);
    const int count = 1 << z;
    const double tileWorld = 1.0 / count;
    const double tilePoints = tileWorld * projection.scale();
    const QRectF visible = projection.visibleWorld();
    // World coordinates run from 0 to 1. At level 2 a tile is 0.25 wide, so a view from 0.3 to 0.8
    // needs columns 1 to 3; the limits leave out columns beyond the world's edge.
    const int firstX = std::max(0, static_cast<int>(std::floor(visible.left() / tileWorld)));
    const int lastX = std::min(count - 1, static_cast<int>(std::floor(visible.right() / tileWorld)));
    const int firstY = std::max(0, static_cast<int>(std::floor(visible.top() / tileWorld)));
    const int lastY = std::min(count - 1, static_cast<int>(std::floor(visible.bottom() / tileWorld)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const QString key = keyText(z, x, y);
            const QPointF topLeft = projection.toView({x * tileWorld, y * tileWorld});
            if (const QImage* image = images_.object(key)) {
                painter.drawImage(QRectF(topLeft, QSizeF(tilePoints, tilePoints)), *image);
            } else {
                fetch(z, x, y);
            }
        }
    }
}

void RasterTileLayer::fetch(int z, int x, int y) {
    const QString key = keyText(z, x, y);
    // Paint asks again on each frame while a tile is absent, so this check keeps it to one request
    // at a time.
    if (pending_.contains(key) || failed_.contains(key)) return;
    pending_.insert(key);
    QString address = template_;
    address.replace("{z}", QString::number(z))
        .replace("{x}", QString::number(x))
        .replace("{y}", QString::number(y));
    net::HttpRequest request;
    request.url = QUrl(address).toEncoded().toStdString();
    request.headers = {{"User-Agent", "Peregra/0.1"}};
    request.cacheDirectory = cacheDirectory_;
    ++requestsSent_;
    // The answer may come after the layer is destroyed; the QPointer is null by then and the
    // answer is dropped.
    net::HttpClient::shared().send(
        std::move(request), [layer = QPointer<RasterTileLayer>(this), key](const net::HttpResponse& answer) {
            if (!layer.isNull()) layer->finishFetch(key, answer);
        });
}

void RasterTileLayer::finishFetch(const QString& key, const net::HttpResponse& answer) {
    pending_.remove(key);
    QImage image;
    if (!answer.transportError && answer.statusCode == 200) {
        // Decoded into pixels of its own: the borrowed bytes are not kept.
        image.loadFromData(
            QByteArray::fromRawData(answer.body.data(), static_cast<qsizetype>(answer.body.size())));
    }
    // A transport error, a status other than 200 and bytes that do not decode all end here with a
    // null image.
    if (image.isNull()) {
        // Asked again only by a new layer: a missing tile must not be fetched every frame.
        failed_.insert(key);
        foundation::diagnostic(lcMapView(), QtWarningMsg,
                               "Error: map tile " + key.toStdString() + " could not be loaded");
        return;
    }
    // The cache owns the image and may evict it later; the tile is in neither set then, so the
    // next paint that needs it fetches it again.
    images_.insert(key, new QImage(std::move(image)));
    emit changed();
}

}  // namespace peregra::platform::mapview
