#pragma once

#include <QPainterPath>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/maps/BaseMapFile.h"
#include "platform/mapview/MapLayer.h"

namespace peregra::platform::mapview {

// A base map drawn from a base map file as a calm walking map: water and the sea, green,
// buildings, streets by class, footways and steps at close zoom. Tiles are decoded the first
// time they come into view and kept.
class VectorBaseMap : public MapLayer {
    Q_OBJECT

public:
    VectorBaseMap(std::shared_ptr<const maps::BaseMapFile> file, QString attribution);
    ~VectorBaseMap() override;

    void paint(QPainter& painter, const MapProjection& projection) override;
    QString attribution() const override { return attribution_; }

private:
    struct TilePaths {
        std::array<QPainterPath, maps::baseMapClassCount> areas;
        std::array<QPainterPath, maps::baseMapClassCount> lines;
    };
    const TilePaths& tile(std::size_t band, std::size_t index);

    std::shared_ptr<const maps::BaseMapFile> file_;
    QString attribution_;
    std::vector<std::vector<std::optional<TilePaths>>> tiles_;
};

}  // namespace peregra::platform::mapview
