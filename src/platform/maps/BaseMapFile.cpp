/*
 * Turns bands of map tiles into one byte string and reads them back tile by tile. Writing encodes
 * every tile first, because the index in front of the blocks needs their lengths and offsets. Both
 * ways of opening end in one check of header and index that leaves the blocks unread; decodeTile
 * later reads a single block through a Cursor confined to it. Writers and readers mirror each
 * other field for field, so a change to one needs the same change in the other and a new version.
 */
#include "platform/maps/BaseMapFile.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace peregra::platform::maps {

namespace {

constexpr char magic[] = "PRGBMAP2";
constexpr std::size_t versionlessSize = 7;  // "PRGBMAP" before the digit
constexpr std::size_t magicSize = 8;
// Raising the version without changing the magic, or the reverse, stops the build.
static_assert(magic[versionlessSize] == '0' + BaseMapFile::version, "the magic ends in the version");
// A power of two, so dividing a stored integer by it only shifts the exponent: a decoded point
// quantises to the same integer again.
constexpr double quantum = 1073741824.0;  // 2^30 units per world

// put and Cursor::get copy raw memory, so the byte order of the machine is that of the file.
static_assert(std::endian::native == std::endian::little, "the base map file is little-endian");

// The type of the argument fixes the width in the file, which is why the integer calls name it
// explicitly.
template <class T>
void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// Writes seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC
// 02. Zero still takes one byte, on which the count checks in decodeTile rely.
void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Zig-zag puts the sign in the lowest bit so that small negatives stay short: 3 becomes 6 and -3
// becomes 5. The shift left is done unsigned to avoid signed overflow.
void putSigned(std::string& out, std::int64_t value) {
    putVarint(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

std::int64_t quantise(double world) { return std::llround(world * quantum); }

// Reads from a byte range, failing instead of reading past its end.
class Cursor {
public:
    // Keeps a view only; the bytes must outlive the cursor.
    Cursor(std::string_view bytes) : bytes_(bytes) {}
    // Once a read fails, this stays false and further reads give zero, so callers can make several
    // reads and check once.
    bool ok() const { return ok_; }
    // Zero after a failure, so a count compared with it cannot pass unless it is zero.
    std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

    template <class T>
    T get() {
        T value{};
        if (!ok_ || bytes_.size() - position_ < sizeof(T)) {
            ok_ = false;
            return value;
        }
        // Copied rather than cast, as values lie at unaligned positions.
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return value;
    }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        // At most ten bytes, with shifts 0 to 63; running out of bytes or a tenth that still asks
        // for more ends in the failure below.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!ok_ || position_ == bytes_.size()) break;
            const auto byte = static_cast<unsigned char>(bytes_[position_++]);
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        ok_ = false;
        return 0;
    }
    std::int64_t signedVarint() {
        const std::uint64_t raw = varint();
        // Undoes putSigned: 5 gives 2 ^ -1, which is -3.
        return static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

std::string encodeTile(const BaseMapTile& tile) {
    std::string block;
    putVarint(block, tile.features.size());
    for (const BaseMapFeature& feature : tile.features) {
        // The enum's number goes into the file, so reordering BaseMapClass changes what existing
        // files mean.
        block.push_back(static_cast<char>(feature.featureClass));
        block.push_back(feature.area ? 1 : 0);
        putVarint(block, feature.rings.size());
        for (const auto& ring : feature.rings) {
            putVarint(block, ring.size());
            // Each ring starts again from zero, so its first point is stored whole.
            std::int64_t x = 0;
            std::int64_t y = 0;
            for (const WorldPoint& point : ring) {
                const std::int64_t qx = quantise(point.x);
                const std::int64_t qy = quantise(point.y);
                // Differences are taken between rounded values, so rounding errors do not add up
                // along a ring. One from -64 to 63 units fits in a single byte.
                putSigned(block, qx - x);
                putSigned(block, qy - y);
                x = qx;
                y = qy;
            }
        }
    }
    return block;
}

}  // namespace

std::string BaseMapFile::write(const std::vector<BaseMapBand>& bands) {
    std::vector<std::vector<std::string>> blocks;
    std::size_t indexSize = magicSize + sizeof(std::uint32_t);
    for (const BaseMapBand& band : bands) {
        // Six bytes a band and 48 a tile after the 12 of the header: one band of two tiles puts
        // the first block at 12 + 6 + 96 = 114. This has to match what the loop below writes.
        indexSize += 2 + sizeof(std::uint32_t) + band.tiles.size() * (4 * sizeof(double) + 2 * sizeof(std::uint64_t));
        auto& encoded = blocks.emplace_back();
        for (const BaseMapTile& tile : band.tiles) encoded.push_back(encodeTile(tile));
    }
    std::string out(magic, magicSize);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(bands.size()));
    std::uint64_t offset = indexSize;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // Level and tile zoom have one byte each, so they must lie within 0 to 255.
        out.push_back(static_cast<char>(bands[b].level));
        out.push_back(static_cast<char>(bands[b].tileZoom));
        put<std::uint32_t>(out, static_cast<std::uint32_t>(bands[b].tiles.size()));
        for (std::size_t t = 0; t < bands[b].tiles.size(); ++t) {
            const WorldRect& r = bands[b].tiles[t].bounds;
            put(out, r.left);
            put(out, r.top);
            put(out, r.right);
            put(out, r.bottom);
            // Counted from the start of the file, not from the end of the index.
            put<std::uint64_t>(out, offset);
            put<std::uint64_t>(out, blocks[b][t].size());
            offset += blocks[b][t].size();
        }
    }
    // Same order as the index and without gaps, as the running offset assumed.
    for (const auto& band : blocks) {
        for (const std::string& block : band) out += block;
    }
    return out;
}

foundation::Result<std::shared_ptr<const BaseMapFile>> BaseMapFile::open(std::string bytes) {
    auto file = std::make_shared<BaseMapFile>();
    file->owned_ = std::move(bytes);
    // The view is taken after the move, from the string's final place. The file is not copied or
    // moved afterwards, which would leave the view on the old string.
    file->bytes_ = file->owned_;
    return indexed(std::move(file));
}

foundation::Result<std::shared_ptr<const BaseMapFile>> BaseMapFile::openInPlace(std::string_view bytes) {
    auto file = std::make_shared<BaseMapFile>();
    file->bytes_ = bytes;
    return indexed(std::move(file));
}

foundation::Result<std::shared_ptr<const BaseMapFile>> BaseMapFile::indexed(
    std::shared_ptr<BaseMapFile> file) {
    using Outcome = foundation::Result<std::shared_ptr<const BaseMapFile>>;
    const std::string_view bytes = file->bytes_;
    // A text too short for the magic gives '\0', which fails the digit test and goes on to the
    // general refusal.
    const char digit = bytes.size() >= magicSize ? bytes[versionlessSize] : '\0';
    // Tested before the full magic, so that PRGBMAP1 is told to be rebuilt rather than called no
    // base map.
    if (bytes.starts_with(std::string_view(magic, versionlessSize)) && digit >= '0' && digit <= '9' &&
        digit != magic[versionlessSize]) {
        return Outcome::failure("base map: a file of version " + std::string(1, digit) +
                                ", this program reads version " + std::to_string(version) +
                                "; build the base map again");
    }
    if (bytes.size() < magicSize || bytes.compare(0, magicSize, std::string_view(magic, magicSize)) != 0) {
        return Outcome::failure("base map: not a base map file");
    }
    Cursor cursor(bytes.substr(magicSize));
    const auto bandCount = cursor.get<std::uint32_t>();
    for (std::uint32_t b = 0; b < bandCount && cursor.ok(); ++b) {
        BandEntry band;
        band.level = cursor.get<std::uint8_t>();
        band.tileZoom = cursor.get<std::uint8_t>();
        const auto tileCount = cursor.get<std::uint32_t>();
        // Each index entry takes 48 bytes: a count the rest of the file cannot hold is false.
        if (!cursor.ok() || tileCount > cursor.remaining() / 48) return Outcome::failure("base map: index cut off");
        for (std::uint32_t t = 0; t < tileCount; ++t) {
            TileEntry tile;
            tile.bounds.left = cursor.get<double>();
            tile.bounds.top = cursor.get<double>();
            tile.bounds.right = cursor.get<double>();
            tile.bounds.bottom = cursor.get<double>();
            tile.offset = cursor.get<std::uint64_t>();
            tile.length = cursor.get<std::uint64_t>();
            // Written as a subtraction because offset + length could wrap. With 1000 bytes, offset
            // 990 and length 20 fail, as 20 exceeds the 10 left.
            if (tile.offset > bytes.size() || tile.length > bytes.size() - tile.offset) {
                return Outcome::failure("base map: tile outside the file");
            }
            band.tiles.push_back(tile);
        }
        file->bands_.push_back(std::move(band));
    }
    // Reached with a failed cursor when the band count itself is cut off, since the loop then
    // never runs.
    if (!cursor.ok()) return Outcome::failure("base map: index cut off");
    // bandForZoom subtracts one from the number of bands and needs at least one.
    if (file->bands_.empty()) return Outcome::failure("base map: no bands");
    return std::shared_ptr<const BaseMapFile>(std::move(file));
}

// Takes the bands in file order, so they should be written by rising level. With levels 10, 12 and
// 14, zoom 12.5 needs 11.5 and gets 12; zoom 16 gets the last.
std::size_t BaseMapFile::bandForZoom(double zoom) const {
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        if (bands_[i].level >= zoom - 1) return i;
    }
    return bands_.size() - 1;
}

// Decodes anew at each call and keeps nothing; the features returned do not refer to the file's
// bytes.
foundation::Result<std::vector<BaseMapFeature>> BaseMapFile::decodeTile(std::size_t band, std::size_t tile) const {
    using Outcome = foundation::Result<std::vector<BaseMapFeature>>;
    if (band >= bands_.size() || tile >= bands_[band].tiles.size()) return Outcome::failure("base map: no such tile");
    const TileEntry& entry = bands_[band].tiles[tile];
    // The index check made sure this range lies in the file, and a corrupt block cannot read on
    // into its neighbour.
    Cursor cursor(bytes_.substr(entry.offset, entry.length));
    std::vector<BaseMapFeature> features;
    const std::uint64_t featureCount = cursor.varint();
    // Every feature, ring and point takes at least one byte: counts beyond that are corrupt.
    if (featureCount > cursor.remaining()) return Outcome::failure("base map: tile corrupt");
    // Reserved only after the check, so a false count cannot ask for more entries than the block
    // has bytes.
    features.reserve(featureCount);
    for (std::uint64_t f = 0; f < featureCount && cursor.ok(); ++f) {
        BaseMapFeature feature;
        const auto featureClass = cursor.get<std::uint8_t>();
        // Checked before the cast, so no value outside the enum gets out.
        if (featureClass >= baseMapClassCount) return Outcome::failure("base map: unknown feature class");
        feature.featureClass = static_cast<BaseMapClass>(featureClass);
        feature.area = cursor.get<std::uint8_t>() != 0;
        const std::uint64_t ringCount = cursor.varint();
        if (ringCount > cursor.remaining()) return Outcome::failure("base map: tile corrupt");
        for (std::uint64_t r = 0; r < ringCount && cursor.ok(); ++r) {
            const std::uint64_t pointCount = cursor.varint();
            // A point is two varints of at least a byte each: ten bytes left allow five points at
            // most.
            if (pointCount > cursor.remaining() / 2) return Outcome::failure("base map: tile corrupt");
            auto& ring = feature.rings.emplace_back();
            ring.reserve(pointCount);
            std::int64_t x = 0;
            std::int64_t y = 0;
            // Needs no check of the cursor: the count is bounded, and after a failed read the
            // differences are zero until the loop ends.
            for (std::uint64_t p = 0; p < pointCount; ++p) {
                // Wrapping sums: a corrupt file gives wrong points, never undefined arithmetic.
                x = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) +
                                              static_cast<std::uint64_t>(cursor.signedVarint()));
                y = static_cast<std::int64_t>(static_cast<std::uint64_t>(y) +
                                              static_cast<std::uint64_t>(cursor.signedVarint()));
                ring.push_back({static_cast<double>(x) / quantum, static_cast<double>(y) / quantum});
            }
        }
        features.push_back(std::move(feature));
    }
    // Catches any read above that ran out; the features gathered so far are then dropped, not
    // returned in part.
    if (!cursor.ok()) return Outcome::failure("base map: tile cut off");
    return features;
}

}  // namespace peregra::platform::maps
