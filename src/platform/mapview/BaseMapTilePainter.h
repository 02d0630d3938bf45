#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace peregra::platform::maps {
class BaseMapFile;
}

namespace peregra::platform::mapview {

// A square of the tile grid at a whole zoom level (column x, row y), drawn 256 points wide at
// `scale` pixels a point.
struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    qreal scale = 1;

    friend bool operator==(const TileKey&, const TileKey&) = default;
};

inline size_t qHash(const TileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.zoom, key.x, key.y, key.scale);
}

// Draws the pictures of a base map file's tiles as a calm walking map: water and the sea, green,
// buildings, streets by class, footways and steps at close zoom. It changes nothing once made,
// so several threads may draw with one painter at once: each drawing decodes the file's tiles
// it needs and builds paths of its own.
class BaseMapTilePainter {
public:
    static constexpr int tilePoints = 256;
    // The ground where nothing else is drawn.
    static QColor landColor() { return {244, 241, 234}; }

    struct Picture {
        QImage image;
        // The file's tiles that could not be decoded, each with the reason.
        struct Problem {
            std::size_t band;
            std::size_t tile;
            std::string reason;
        };
        std::vector<Problem> problems;
    };

    explicit BaseMapTilePainter(std::shared_ptr<const maps::BaseMapFile> file);
    ~BaseMapTilePainter();

    // How a picture draws the streets of a file tile larger than it: only the stretches that
    // reach it (the same pixels, sooner), or each street whole.
    enum class Lines { cutToTile, whole };
    Picture draw(const TileKey& key, Lines lines = Lines::cutToTile) const;
    // The bytes of the picture of a tile drawn at `scale`.
    static qint64 pictureBytes(qreal scale);

private:
    // A tile of the file that a picture draws, and whether only inside its own square.
    struct Source {
        std::size_t band;
        std::size_t tile;
        bool clipped;
    };
    std::vector<Source> sourcesFor(const TileKey& key) const;

    std::shared_ptr<const maps::BaseMapFile> file_;
    // Per band: the file's tile by its column and row at the band's tile zoom.
    std::vector<std::unordered_map<std::uint64_t, std::size_t>> index_;
};

}  // namespace peregra::platform::mapview
