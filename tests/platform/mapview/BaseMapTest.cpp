/*
 * Follows the base map from its file format up to painted frames. The format tests write small
 * made-up bands, damage the bytes and read them back; the others load the city's map and look at
 * its tiles, at pictures from the tile painter or at frames of a MapView. A VectorBaseMap may draw
 * tiles in the background, so a frame can be incomplete when first painted. Tests that need the
 * final picture repaint while events run until the layer reports a complete frame, and those about
 * the waiting itself paint just once.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BaseMapData.h"
#include "platform/maps/BaseMapFile.h"
#include "platform/maps/WebMercator.h"
#include "platform/mapview/BaseMapTilePainter.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/VectorBaseMap.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace peregra::platform::mapview {
namespace {

using maps::BaseMapBand;
using maps::BaseMapClass;
using maps::BaseMapFile;
using maps::BaseMapTile;

// Two bands that share one tile: the first with level 12 and tile zoom 12, the second with level
// 16 and tile zoom 15. The tile holds an area with one closed ring and a line feature with two
// separate parts. The second part runs well outside the tile's bounds, and the round trip expects
// it back unchanged, so writing does not clip.
std::vector<BaseMapBand> sampleBands() {
    BaseMapTile harbour{
        {0.52, 0.36, 0.53, 0.37},
        {{BaseMapClass::water, true, {{{0.52, 0.36}, {0.53, 0.36}, {0.53, 0.37}, {0.52, 0.36}}}},
         {BaseMapClass::steps, false, {{{0.521, 0.361}, {0.5215, 0.3612}}, {{0.5, 0.4}, {0.6, 0.3}}}}}};
    // A tile with no features and bounds of no size, to show that emptiness survives the round
    // trip.
    BaseMapTile empty{{0.1, 0.1, 0.1, 0.1}, {}};
    return {{12, 12, {harbour}}, {16, 15, {harbour, empty}}};
}

TEST(BaseMapFileTest, KeepsBandsTilesAndFeaturesToTheQuantum) {
    // This string has to outlive both files in the loop, since the one opened in place keeps
    // reading from it.
    const std::string bytes = BaseMapFile::write(sampleBands());
    // Read from a copy of its own or where the bytes lie, a file reads the same.
    for (const auto& file : {BaseMapFile::open(bytes), BaseMapFile::openInPlace(bytes)}) {
        ASSERT_TRUE(file.ok()) << file.error();
        const auto& bands = file.value()->bands();
        ASSERT_EQ(bands.size(), 2U);
        EXPECT_EQ(bands[1].level, 16);
        EXPECT_EQ(bands[1].tileZoom, 15);
        ASSERT_EQ(bands[1].tiles.size(), 2U);
        EXPECT_DOUBLE_EQ(bands[0].tiles[0].bounds.right, 0.53);

        const auto features = file.value()->decodeTile(1, 0);
        ASSERT_TRUE(features.ok()) << features.error();
        const auto expected = sampleBands()[1].tiles[0].features;
        ASSERT_EQ(features->size(), expected.size());
        for (std::size_t f = 0; f < expected.size(); ++f) {
            EXPECT_EQ(features.value()[f].featureClass, expected[f].featureClass);
            EXPECT_EQ(features.value()[f].area, expected[f].area);
            ASSERT_EQ(features.value()[f].rings.size(), expected[f].rings.size());
            for (std::size_t r = 0; r < expected[f].rings.size(); ++r) {
                ASSERT_EQ(features.value()[f].rings[r].size(), expected[f].rings[r].size());
                for (std::size_t p = 0; p < expected[f].rings[r].size(); ++p) {
                    // Coordinates are stored in steps, so they come back close but not equal. With
                    // a step of 2^-29, about 1.86e-9, rounding to the nearest is off by at most
                    // 0.93e-9, which just fits this tolerance.
                    EXPECT_NEAR(features.value()[f].rings[r][p].x, expected[f].rings[r][p].x, 1e-9);
                    EXPECT_NEAR(features.value()[f].rings[r][p].y, expected[f].rings[r][p].y, 1e-9);
                }
            }
        }
        EXPECT_TRUE(file.value()->decodeTile(1, 1)->empty());
        // There are only bands 0 and 1. An index past them gives a failed result, not a read out
        // of range.
        EXPECT_FALSE(file.value()->decodeTile(2, 0).ok());
        // The first band whose level reaches zoom - 1, else the last.
        EXPECT_EQ(file.value()->bandForZoom(10), 0U);
        // Zoom 14 asks for level 13, which the first band's 12 does not reach. Zoom 20 asks for
        // 19, which neither reaches, so the last band serves.
        EXPECT_EQ(file.value()->bandForZoom(14), 1U);
        EXPECT_EQ(file.value()->bandForZoom(20), 1U);
    }
}

TEST(BaseMapFileTest, DamagedFilesFailInsteadOfReadingAstray) {
    const std::string good = BaseMapFile::write(sampleBands());
    // Offsets: magic 8, band count 4; band 0: level, zoom, tile count 4, then 48 per tile.
    const std::size_t firstTileOffset = 8 + 4 + 6 + 32;
    // The file's size cancels out and leaves 168, the length of the whole index: 12 bytes of
    // header, 6 + 48 for the first band with its one tile, and 6 + 96 for the second with two. The
    // first tile's block starts right after it. Changing the number of tiles in sampleBands moves
    // this offset.
    const std::size_t firstBlock = good.size() - (good.size() - 8 - 4 - 6 - 48 - 6 - 96);
    struct Case {
        const char* name;
        // Returns a damaged copy; the good bytes stay as they are for the next case.
        std::function<std::string()> damage;
    };
    const std::vector<Case> cases{
        {"empty", [] { return std::string(); }},
        {"other magic", [&] { return "NOTAMAP1" + good.substr(8); }},
        {"index cut off", [&] { return good.substr(0, 40); }},
        {"huge tile count",
         [&] {
             std::string s = good;
             // Index 17 is the last of the four count bytes, the highest in little-endian order,
             // so the first band claims over two thousand million tiles. The reader has to check
             // the count against the bytes it has before relying on it.
             s[8 + 4 + 2 + 3] = '\x7f';
             return s;
         }},
        {"tile past the end",
         [&] {
             std::string s = good;
             // The tile's bounds take 32 bytes and its offset follows at 50. Setting the sixth
             // byte of that offset puts the block far beyond the end of the file.
             s[firstTileOffset + 5] = '\x7f';
             return s;
         }},
        {"no bands", [] { return std::string("PRGBMAP2") + std::string(4, '\0'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BaseMapFile::open(c.damage()).ok());
    }
    // A damaged block opens (its index is sound) but does not decode.
    for (const char junk : {'\x7f', '\xff', '\x0b'}) {
        std::string s = good;
        // The three values are a large one, one with all bits set and 11, so a check that caught
        // only very large classes would not pass.
        s[firstBlock + 1] = junk;  // the first feature's class
        const auto file = BaseMapFile::open(s);
        ASSERT_TRUE(file.ok());
        // Printed as a number because these bytes are not all printable characters.
        EXPECT_FALSE(file.value()->decodeTile(0, 0).ok()) << int(junk);
    }
}

TEST(BaseMapFileTest, AFileOfAnotherVersionIsRefusedByName) {
    // Tiles were not clipped to their squares before version 2: drawn as clipped, they would
    // lose what lies outside.
    std::string older = BaseMapFile::write(sampleBands());
    // The eighth byte of the magic is the version digit. Changing it alone must give the error
    // about versions, which tells the user what to do.
    older[7] = '1';
    const auto file = BaseMapFile::open(older);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error(),
              "base map: a file of version 1, this program reads version 2; build the base map again");
}

std::shared_ptr<VectorBaseMap> cityBaseMap() {
    linkCityBaseMap();
    QFile in(cityBaseMapResource());
    if (!in.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = in.readAll();
    // The file is opened from a copy of its own, not in place, because the bytes read here are
    // gone when the function returns.
    auto file = BaseMapFile::open(bytes.toStdString());
    if (!file.ok()) return nullptr;
    return std::make_shared<VectorBaseMap>(file.value(), "© OpenStreetMap contributors");
}

// The image starts out uninitialised, so comparing whole frames is meaningful only because the map
// paints every pixel.
QImage paintedFrame(MapView& map) {
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    map.render(painter);
    painter.end();
    return image;
}

// The frame once every tile in view has its own picture (the others stand in until then).
QImage frameAt(MapView& map, const CameraPosition& camera) {
    map.setCamera(camera);
    QImage image;
    // Null when the map has no base map or one of another type; the first frame is then taken as
    // final.
    const auto* layer = dynamic_cast<const VectorBaseMap*>(map.baseMap().get());
    // Every poll paints again, because the layer judges completeness anew with each frame. The
    // image returned is the one from the last poll, and on a timeout it is still returned after
    // the failure is recorded.
    EXPECT_TRUE(test::waitUntil([&] {
        image = paintedFrame(map);
        return layer == nullptr || layer->lastFrameComplete();
    }));
    return image;
}

TEST(CityBaseMapTest, DrawsTheSeaTheHarbourAndTheLandOfTheCity) {
    const auto layer = cityBaseMap();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->attribution(), "© OpenStreetMap contributors");
    MapView map(QRectF(0, 0, 300, 300), {});
    map.setBaseMap(layer);
    // Has to equal the painter's fill for water exactly, since pixels are compared for equality.
    const QColor water(179, 209, 220);
    struct Place {
        const char* name;
        double latitude;
        double longitude;
        bool isWater;
    };
    const std::vector<Place> places{
        {"open sea off the city", 43.7200, 7.4400, true},
        {"the sea past the edge of the data", 43.6900, 7.4400, true},
        {"the middle of the harbour basin", 43.7355, 7.4240, true},
        {"the square before the palace", 43.7314, 7.4197, false},
        {"inland above the city", 43.7500, 7.4300, false},
    };
    for (const Place& place : places) {
        for (const float zoom : {13.0F, 16.0F}) {
            SCOPED_TRACE(testing::Message() << place.name << " at zoom " << zoom);
            const QImage frame = frameAt(map, CameraPosition::make(place.latitude, place.longitude, zoom));
            // The camera's target falls on the centre of the 300 by 300 view, so this pixel is the
            // place itself. Comparing with the flag checks both ways: land must not have the water
            // colour either.
            EXPECT_EQ(frame.pixelColor(150, 150) == water, place.isWater)
                << frame.pixelColor(150, 150).name().toStdString();
        }
    }
}

// The file without a layer around it, for tests that read tiles or call the painter directly.
std::shared_ptr<const BaseMapFile> cityFile() {
    linkCityBaseMap();
    QFile in(cityBaseMapResource());
    if (!in.open(QIODevice::ReadOnly)) return nullptr;
    auto file = BaseMapFile::open(in.readAll().toStdString());
    return file.ok() ? file.value() : nullptr;
}

TEST(CityBaseMapTest, EachTileHoldsOnlyWhatLiesInItsSquare) {
    const auto file = cityFile();
    ASSERT_NE(file, nullptr);
    for (std::size_t b = 0; b < file->bands().size(); ++b) {
        const auto& band = file->bands()[b];
        SCOPED_TRACE(testing::Message() << "band " << b);
        // The world is a square of side 1, so a tile at zoom z is 2^-z wide; at zoom 15 that is
        // 1/32768.
        const double side = std::exp2(-band.tileZoom);
        const double margin = side * BaseMapFile::tileMargin;
        for (std::size_t t = 0; t < band.tiles.size(); ++t) {
            const maps::WorldRect& bounds = band.tiles[t].bounds;
            // A square of the band's grid, grown by the margin on every side.
            const double left = bounds.left + margin;
            const double top = bounds.top + margin;
            // Without its margin, a tile's left edge divided by the side is its column in the
            // grid, so it has to be a whole number.
            ASSERT_NEAR(left / side, std::round(left / side), 1e-6) << "tile " << t;
            ASSERT_NEAR(top / side, std::round(top / side), 1e-6) << "tile " << t;
            ASSERT_NEAR(bounds.right - bounds.left, side + 2 * margin, side * 1e-9) << "tile " << t;
            ASSERT_NEAR(bounds.bottom - bounds.top, side + 2 * margin, side * 1e-9) << "tile " << t;
            const auto features = file->decodeTile(b, t);
            ASSERT_TRUE(features.ok()) << features.error();
            // Stored points are rounded to steps, so one lying on the edge may come back slightly
            // outside; a single step is allowed for that.
            const double quantum = std::exp2(-29);
            for (const auto& feature : features.value()) {
                for (const auto& ring : feature.rings) {
                    for (const maps::WorldPoint& p : ring) {
                        ASSERT_TRUE(p.x >= bounds.left - quantum && p.x <= bounds.right + quantum &&
                                    p.y >= bounds.top - quantum && p.y <= bounds.bottom + quantum)
                            << "tile " << t << " holds a point outside it";
                    }
                }
            }
        }
    }
}

TEST(CityBaseMapTest, NewTilesStandInFromACoarserLevelUntilTheirOwnPicturesArrive) {
    const CameraPosition harbour = CameraPosition::make(43.7355, 7.4240, 14);
    const QColor water(179, 209, 220);
    const auto layer = cityBaseMap();
    ASSERT_NE(layer, nullptr);
    MapView map(QRectF(0, 0, 300, 300), harbour);
    map.setBaseMap(layer);
    // The frame itself is not needed; waiting for it leaves the layer with finished pictures at
    // zoom 14 to stand in later.
    frameAt(map, harbour);

    // One level closer: nothing of it drawn yet, so the coarser pictures stand in.
    CameraPosition closer = harbour;
    closer.zoom = 15;
    map.setCamera(closer);
    // Painted once, with no wait for events in between, so the pictures for zoom 15 have had no
    // chance to arrive.
    const QImage standIn = paintedFrame(map);
    EXPECT_FALSE(layer->lastFrameComplete());
    EXPECT_EQ(standIn.pixelColor(150, 150), water) << "the stand-in shows the ground, not an empty map";

    // Once its pictures are back the frame is what a map with nothing drawn before draws at once.
    const QImage arrived = frameAt(map, closer);
    const auto fresh = cityBaseMap();
    MapView other(QRectF(0, 0, 300, 300), closer);
    other.setBaseMap(fresh);
    // A single paint is enough here: a layer with nothing to stand in draws its tiles within the
    // first frame, as the next check confirms.
    const QImage atOnce = paintedFrame(other);
    EXPECT_TRUE(fresh->lastFrameComplete());
    EXPECT_TRUE(arrived == atOnce);
    EXPECT_FALSE(arrived == standIn);
}

// The largest difference of any channel of any pixel, and how many pixels differ at all.
struct ImageDifference {
    int largest = 0;
    int pixels = 0;
};

// Walks the size of the first image, so both must be equally large; the caller asserts that first.
// A pixel counts once however many of its channels differ.
ImageDifference differenceOf(const QImage& a, const QImage& b) {
    ImageDifference difference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int largest = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            difference.largest = std::max(difference.largest, largest);
            if (largest > 0) ++difference.pixels;
        }
    }
    return difference;
}

// Draws each tile twice, once with only the lines that reach it and once with the lines whole, and
// demands the same picture. Leaving lines out may save work but must not show.
TEST(CityBaseMapTest, ATileFinerThanTheFileDrawsOnlyTheStreetsThatReachItWithTheSamePixels) {
    const auto file = cityFile();
    ASSERT_NE(file, nullptr);
    const BaseMapTilePainter painter(file);
    struct Place {
        const char* name;
        double latitude;
        double longitude;
    };
    // Busy streets, hairpins, steps and the harbour's edge, where long streets of the file's
    // tiles pass in and out of a finer tile.
    const std::vector<Place> places{
        {"the city centre", 43.7370, 7.4230},
        {"the square before the palace", 43.7314, 7.4197},
        {"the harbour's quay", 43.7355, 7.4240},
        {"the hairpins above the town", 43.7420, 7.4260},
    };
    for (const Place& place : places) {
        for (const int zoom : {16, 17, 18}) {
            for (const qreal scale : {1.0, 3.0}) {
                SCOPED_TRACE(testing::Message() << place.name << " at zoom " << zoom << ", scale " << scale);
                const maps::WorldPoint at = maps::WebMercator::project({place.latitude, place.longitude});
                const double tiles = std::exp2(zoom);
                // Scaling the world position by the number of tiles across and cutting off the
                // fraction gives the tile's column and row. The city centre at zoom 16 lies at
                // about 0.520619 across, times 65536 is 34119.3, so its column is 34119.
                const TileKey key{zoom, static_cast<int>(at.x * tiles), static_cast<int>(at.y * tiles),
                                  scale};
                const auto cut = painter.draw(key);
                const auto whole = painter.draw(key, BaseMapTilePainter::Lines::whole);
                ASSERT_TRUE(cut.problems.empty());
                ASSERT_EQ(cut.image.size(), whole.image.size());
                ASSERT_FALSE(whole.image == QImage(whole.image.size(), whole.image.format()));
                const ImageDifference difference = differenceOf(cut.image, whole.image);
                // Not a single pixel may differ, by however little; the largest difference only
                // helps to read a failure.
                EXPECT_EQ(difference.pixels, 0) << "by up to " << difference.largest << " in a channel";
            }
        }
    }
}

TEST(CityBaseMapTest, APanFindsTheTilesAroundTheViewDrawnAlready) {
    const auto layer = cityBaseMap();
    ASSERT_NE(layer, nullptr);
    const CameraPosition start = CameraPosition::make(43.7370, 7.4230, 17);
    MapView map(QRectF(0, 0, 300, 300), start);
    map.setBaseMap(layer);
    frameAt(map, start);
    // A complete frame covers only the tiles in view. The ring around them may still be in work,
    // and the first step depends on it.
    ASSERT_TRUE(test::waitUntil([&] { return !layer->isDrawingTiles(); }));

    // Most of a tile's width in each direction: every tile then in view was in the ring.
    for (const QPointF step : {QPointF(200, 0), QPointF(0, 200), QPointF(-200, 0), QPointF(0, -200)}) {
        SCOPED_TRACE(testing::Message() << step.x() << "," << step.y());
        // The point is converted with the camera as it stands, so each step starts from where the
        // last one ended. The four steps go round a square and finish at the start.
        map.setCamera({map.coordinateForPoint(QPointF(150, 150) + step), start.zoom});
        // Painted once without waiting, so the frame can be complete only if its tiles were drawn
        // before the camera moved.
        paintedFrame(map);
        EXPECT_TRUE(layer->lastFrameComplete());
        // The ring around the new position has to be finished before the next step is a fair test.
        ASSERT_TRUE(test::waitUntil([&] { return !layer->isDrawingTiles(); }));
    }
}

TEST(CityBaseMapTest, ALayerGoneWhileItsTilesAreDrawnTakesNoneOfThemBack) {
    const CameraPosition start = CameraPosition::make(43.7370, 7.4230, 15);
    MapView map(QRectF(0, 0, 300, 300), start);
    {
        const auto layer = cityBaseMap();
        ASSERT_NE(layer, nullptr);
        map.setBaseMap(layer);
        frameAt(map, start);
        // One level closer needs tiles not drawn yet, which gives the workers something to do.
        map.setCamera({start.target, 16});
        paintedFrame(map);
        // Without work in progress at this moment the test would pass and prove nothing.
        ASSERT_TRUE(layer->isDrawingTiles());
        // The map lets go of its share here, so the local pointer is the last owner and the layer
        // is destroyed at the end of this block.
        map.setBaseMap(nullptr);
    }
    // The layer waited for its workers as it went; what they sent back finds no layer.
    test::drainEvents();
    // The map must still paint with no base map at all.
    paintedFrame(map);
}

// For a person to look at (support/Screenshots.h: only with PEREGRA_SHOTS_DIR set).
TEST(CityBaseMapTest, Shots) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    const auto layer = cityBaseMap();
    ASSERT_NE(layer, nullptr);
    MapView map(QRectF(0, 0, 390, 700), {});
    map.setBaseMap(layer);
    for (const float zoom : {13.0F, 15.0F, 17.0F}) {
        // Called for its waiting: the shot is then taken with every tile's own picture in place.
        frameAt(map, CameraPosition::make(43.7360, 7.4230, zoom));
        EXPECT_TRUE(test::saveShot(map, *directory, "basemap-z" + std::to_string(static_cast<int>(zoom))));
    }
}

}  // namespace
}  // namespace peregra::platform::mapview
