/*
 * Tests the raster tile layer against a local stub server and a temporary cache directory. Drawing
 * drives the layer: a render asks for the tiles in view, the answers arrive later, and a further
 * render shows them. The tests therefore draw repeatedly until a pixel has the expected colour,
 * and compare the layer's own request count with the server's. The rule for which tile addresses
 * are accepted is checked separately, without network or map.
 */
#include "platform/mapview/RasterTileLayer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/mapview/MapView.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra::platform::mapview {
namespace {

// Encodes a tile of one colour in memory. PNG is lossless, so the pixel drawn later can be
// compared exactly with the colour given here.
std::string pngOf(const QColor& color) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device that is already open for writing. The buffer writes into
    // `bytes`, which is declared first and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Draws one frame at the map's size. The image is not filled beforehand, so the pixels the tests
// read must come from the map's own painting, background included.
QImage render(MapView& map) {
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    map.render(painter);
    return frame;
}

TEST(RasterTileLayerTest, FetchesTheTilesInViewDrawsThemAndKeepsThemOnDisk) {
    test::StubHttpServer server;
    // The max-age of 86400 seconds is one day, so the tiles are still fresh when the second layer
    // finds them on disk.
    test::StubAnswer tile{200, "image/png", pngOf(QColor(10, 200, 30)), {{"Cache-Control", "max-age=86400"}}};
    for (const char* target :
         {"/tiles/1/0/0.png", "/tiles/1/1/0.png", "/tiles/1/0/1.png", "/tiles/1/1/1.png"}) {
        server.answerTarget(target, tile);
    }
    test::TempDir cache;
    const QString address = QString::fromStdString(server.baseURL() + "/tiles/{z}/{x}/{y}.png");

    MapView map(QRectF(0, 0, 300, 300), CameraPosition::make(0, 0, 1));
    auto layer =
        std::make_shared<RasterTileLayer>(address, "© Tiles", QString::fromStdString(cache.path().string()));
    map.setBaseMap(layer);
    render(map);
    // Zoom 1 is two by two tiles, all in a 300-point view at its middle.
    EXPECT_EQ(layer->requestsSent(), 4);
    // Every poll draws again, yet the count below stays at 4: tiles already asked for or loaded
    // are not requested once more.
    ASSERT_TRUE(test::waitUntil([&] { return render(map).pixelColor(20, 20) == QColor(10, 200, 30); }));
    EXPECT_EQ(server.requestCount(), 4U);
    for (const auto& request : server.requests()) EXPECT_EQ(request.header("User-Agent"), "Peregra/0.1");
    EXPECT_EQ(layer->attribution(), "© Tiles");

    // A new layer on the same cache reads the disk and asks the server nothing.
    auto again =
        std::make_shared<RasterTileLayer>(address, "© Tiles", QString::fromStdString(cache.path().string()));
    map.setBaseMap(again);
    // This pixel lies right of and below the middle at (150, 150), so it belongs to tile 1/1,
    // while (20, 20) belonged to tile 0/0.
    ASSERT_TRUE(test::waitUntil([&] { return render(map).pixelColor(280, 280) == QColor(10, 200, 30); }));
    EXPECT_EQ(server.requestCount(), 4U);
}

TEST(RasterTileLayerTest, AMissingTileLeavesThePlainBackgroundAndIsNotAskedForEveryFrame) {
    test::StubHttpServer server;  // answers 404 to everything
    test::TempDir cache;
    MapView map(QRectF(0, 0, 100, 100), CameraPosition::make(0, 0, 3));
    // Taken before a base map is set, as the colour to expect where no tile can be drawn.
    const QColor background = render(map).pixelColor(50, 50);
    auto layer = std::make_shared<RasterTileLayer>(QString::fromStdString(server.baseURL() + "/{z}/{x}/{y}"),
                                                   "©", QString::fromStdString(cache.path().string()));
    map.setBaseMap(layer);
    render(map);
    const int asked = layer->requestsSent();
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount() == static_cast<std::size_t>(asked); }));
    // The server counts a request before the layer has necessarily handled the answer. Running the
    // pending events lets the failures arrive first, so the next render shows how known failures
    // are treated.
    test::drainEvents();
    EXPECT_EQ(render(map).pixelColor(50, 50), background);
    EXPECT_EQ(layer->requestsSent(), asked);
}

TEST(RasterTileLayerTest, TakesOnlySecureOrLoopbackAddresses) {
    struct Case {
        const char* address;
        bool accepted;
    };
    // HTTPS is accepted for a remote host, plain HTTP only for the loopback ones, with or without
    // a port. Other schemes are refused, even for a local file. The placeholders are still
    // unfilled when the check runs.
    for (const Case& c : std::vector<Case>{{"https://tiles.example.org/{z}/{x}/{y}.png", true},
                                           {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
                                           {"http://localhost/{z}/{x}/{y}.png", true},
                                           {"http://tiles.example.org/{z}/{x}/{y}.png", false},
                                           {"file:///tmp/{z}/{x}/{y}.png", false},
                                           {"ftp://tiles.example.org/{z}/{x}/{y}.png", false}}) {
        EXPECT_EQ(RasterTileLayer::acceptsTemplate(c.address), c.accepted) << c.address;
    }
}

}  // namespace
}  // namespace peregra::platform::mapview
