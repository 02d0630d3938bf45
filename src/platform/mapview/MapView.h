#pragma once

#include <QMarginsF>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "platform/maps/CoordinateRect.h"
#include "platform/maps/WebMercator.h"
#include "platform/mapview/CameraPosition.h"
#include "platform/mapview/MapProjection.h"
#include "platform/ui/View.h"

class QVariantAnimation;

namespace peregra::platform::location {
class LocationManager;
}
namespace peregra::platform::ui {
class Button;
}

namespace peregra::platform::mapview {

class MapLayer;
class MapView;
class Marker;
class Polyline;

// Told of the user's taps on a map view. All callbacks have empty defaults.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // A tap on a marker; returning true stops the view from opening its information window.
    virtual bool didTapMarker(MapView&, Marker&) { return false; }
    // A tap on the open information window of `marker`.
    virtual void didTapInfoWindowOfMarker(MapView&, Marker&) {}
    // A tap on the map away from markers and the window (which closes the window).
    virtual void didTapAtCoordinate(MapView&, const maps::Coordinate&) {}
};

// Which gestures move the map and which controls it shows.
struct MapUISettings {
    // Drag to pan.
    bool scrollGestures = true;
    // Wheel, pinch and double-click to zoom.
    bool zoomGestures = true;
    bool myLocationButton = false;
};

// A map on QPainter in the Web Mercator projection: a base-map layer it is given, then paths,
// then markers, the user's position and the open information window. Long paths are drawn
// from per-zoom simplified copies, and only the parts in view. The camera is set at once or
// animated; gestures follow settings().
class MapView : public ui::View {
    Q_OBJECT

public:
    static constexpr float minZoom = 1.0F;
    static constexpr float maxZoom = 21.0F;

    MapView(const QRectF& frame, const CameraPosition& camera, QWidget* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }

    // --- Camera
    CameraPosition camera() const;
    // Moves at once (stopping an animation under way).
    void setCamera(const CameraPosition& camera);
    // Glides to `camera` (at once while animations are disabled).
    void animateToCamera(const CameraPosition& camera);
    bool isAnimatingCamera() const;
    // The camera at which `bounds` fills the view as far as its shape allows, with no margin.
    CameraPosition cameraFitting(const maps::CoordinateRect& bounds) const;
    void fitBounds(const maps::CoordinateRect& bounds) { setCamera(cameraFitting(bounds)); }
    // The same within the view less `padding` (points kept free at each edge), so that what is
    // drawn around the rectangle's edges (a marker above its point) stays in view. The zoom
    // never rounds up past the fit.
    CameraPosition cameraFitting(const maps::CoordinateRect& bounds, const QMarginsF& padding) const;
    void fitBounds(const maps::CoordinateRect& bounds, const QMarginsF& padding) {
        setCamera(cameraFitting(bounds, padding));
    }

    // --- What is drawn
    // The layer drawn under everything else; a map view starts with none (the plain background)
    // and is handed the one its screen was given.
    void setBaseMap(std::shared_ptr<MapLayer> layer);
    const std::shared_ptr<MapLayer>& baseMap() const { return baseMap_; }
    void addMarker(std::shared_ptr<Marker> marker);
    void addPolyline(std::shared_ptr<Polyline> polyline);
    const std::vector<std::shared_ptr<Marker>>& markers() const { return markers_; }
    const std::vector<std::shared_ptr<Polyline>>& polylines() const { return polylines_; }
    // Removes every marker and path (and closes the window); the base map stays.
    void clear();

    // The marker whose information window is open, or null.
    Marker* selectedMarker() const { return selected_.get(); }
    void setSelectedMarker(std::shared_ptr<Marker> marker);

    // --- Gestures and controls
    const MapUISettings& settings() const { return settings_; }
    void setScrollGestures(bool enabled) { settings_.scrollGestures = enabled; }
    void setZoomGestures(bool enabled) { settings_.zoomGestures = enabled; }
    void setAllGesturesEnabled(bool enabled);
    void setMyLocationButton(bool shown);
    // The my-location layer: while enabled the view follows the user's position (when location
    // services are enabled) and draws a dot at myLocation().
    bool isMyLocationEnabled() const { return myLocationEnabled_; }
    void setMyLocationEnabled(bool enabled);
    const std::optional<maps::Coordinate>& myLocation() const { return myLocation_; }
    void setMyLocation(std::optional<maps::Coordinate> location);
    ui::Button* myLocationButton() const { return myLocationButton_; }

    // --- Geometry, for callers and tests
    MapProjection projection() const;
    QPointF pointForCoordinate(const maps::Coordinate& coordinate) const;
    maps::Coordinate coordinateForPoint(const QPointF& point) const;
    // Where `marker`'s icon and the open information window are drawn, in view points. The
    // window sits above its marker, shifted sideways, or put below the marker's point, until it
    // is wholly inside the view.
    QRectF markerFrame(const Marker& marker) const;
    std::optional<QRectF> infoWindowFrame() const;

    // Paints one frame onto `painter` (what paintEvent shows).
    void render(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setCenter(const maps::WorldPoint& center, double zoom);
    void zoomAround(const QPointF& anchor, double zoom);
    void tapAt(const QPointF& point);
    void paintPolylines(QPainter& painter, const MapProjection& projection) const;
    void paintMarkers(QPainter& painter, const MapProjection& projection) const;
    void paintInfoWindow(QPainter& painter) const;
    void paintAttribution(QPainter& painter) const;
    void placeControls();
    void stopAnimation();

    maps::WorldPoint center_;
    double zoom_ = 0;
    MapViewDelegate* delegate_ = nullptr;
    MapUISettings settings_;
    std::shared_ptr<MapLayer> baseMap_;
    std::vector<std::shared_ptr<Marker>> markers_;
    std::vector<std::shared_ptr<Polyline>> polylines_;
    std::shared_ptr<Marker> selected_;
    bool myLocationEnabled_ = false;
    std::optional<maps::Coordinate> myLocation_;
    class LocationFollower;
    std::unique_ptr<LocationFollower> follower_;
    ui::Button* myLocationButton_ = nullptr;  // owned by this view
    QVariantAnimation* animation_ = nullptr;  // owned by this view
    CameraPosition animationFrom_;
    CameraPosition animationTo_;
    // A press that has not moved far is a tap.
    std::optional<QPointF> pressAt_;
    QPointF lastDragAt_;
    bool dragging_ = false;
};

}  // namespace peregra::platform::mapview
