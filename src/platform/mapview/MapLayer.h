#pragma once

#include <QObject>
#include <QString>

class QPainter;

namespace peregra::platform::mapview {

class MapProjection;

// What a map view draws under its markers and paths: the base map. The view knows no city and
// no tile source; it is given a layer and asks it to paint each frame. A layer whose content
// arrives later (tiles from the network) emits changed() and the view paints again.
class MapLayer : public QObject {
    Q_OBJECT

public:
    ~MapLayer() override = default;

    // Paints the part of the world that `projection` shows, in view points.
    virtual void paint(QPainter& painter, const MapProjection& projection) = 0;
    // The line the view writes in a corner while the layer is shown ("© ..."), or empty.
    virtual QString attribution() const { return {}; }

signals:
    void changed();
};

}  // namespace peregra::platform::mapview
