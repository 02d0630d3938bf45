/*
 * Draws an interactive map and turns mouse, wheel and pinch input into camera moves or marker
 * taps. The camera is a world point from 0 to 1 on both axes plus a zoom; camera changes end in
 * setCenter(), which clamps them and schedules a repaint. A paint pass takes one projection of
 * that state and draws from the base map up to the attribution. Tap handling uses the same
 * rectangles as painting, so what is hit matches what is seen. Code that moves the camera outside
 * an animation has to stop a running one first, or its next step would overwrite the move.
 */
#include "platform/mapview/MapView.h"

#include <QFontMetricsF>
#include <QGestureEvent>
#include <QImage>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/location/LocationManager.h"
#include "platform/mapview/MapLayer.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/ui/Button.h"

namespace peregra::platform::mapview {

namespace {

using maps::WebMercator;
using maps::WorldPoint;

const QColor plainBackground(242, 239, 233);
constexpr double tapSlop = 6;  // points a press may move and still be a tap
constexpr double buttonSize = 40;
constexpr double controlMargin = 12;
// Outer width, padding included: text gets at most 240 - 2 * 10 = 220 points before it is elided.
constexpr double infoWindowMaxWidth = 240;
constexpr double infoWindowPadding = 10;
constexpr double infoWindowArrow = 8;
constexpr double infoWindowEdge = 4;  // points kept between the window and the map's edge
constexpr int animationMilliseconds = 300;

// infoWindowFrame() measures with the sizes that paintInfoWindow() draws with (14 bold, 13
// regular); change them in both places or the text no longer fits its box.
QFont windowFont(double points, bool bold) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

ui::Image myLocationIcon() {
    constexpr int density = 3;
    constexpr int side = 24;
    QImage image(side * density, side * density, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter below works in points: the 24-point side covers 72 pixels.
    // The ring spans 5 to 19 and the ticks run 1 to 6 and 18 to 23, so they overlap its edge
    // without a gap.
    image.setDevicePixelRatio(density);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), 7, 7);
    painter.drawLine(QPointF(side / 2.0, 1), QPointF(side / 2.0, 6));
    painter.drawLine(QPointF(side / 2.0, side - 6), QPointF(side / 2.0, side - 1));
    painter.drawLine(QPointF(1, side / 2.0), QPointF(6, side / 2.0));
    painter.drawLine(QPointF(side - 6, side / 2.0), QPointF(side - 1, side / 2.0));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), 2.5, 2.5);
    // The painter has to let go of the image before its pixels are handed on.
    painter.end();
    return ui::Image::fromQImage(image);
}

}  // namespace

// Feeds the user's positions to the my-location layer.
class MapView::LocationFollower : public location::LocationManagerDelegate {
public:
    explicit LocationFollower(MapView& map) : map_(map) {
        manager_.setDistanceFilter(5);
        // The delegate is set before updates start, so that an early position finds its receiver.
        manager_.setDelegate(this);
        manager_.requestWhenInUseAuthorization();
        manager_.startUpdatingLocation();
    }
    void didUpdateLocations(location::LocationManager&,
                            const std::vector<location::Location>& fixes) override {
        // A batch may hold several positions; the last one is taken and the rest are skipped. An
        // empty batch leaves the dot where it was.
        if (!fixes.empty()) map_.setMyLocation(fixes.back().coordinate);
    }

private:
    MapView& map_;
    location::LocationManager manager_;
};

MapView::MapView(const QRectF& frame, const CameraPosition& camera, QWidget* parent) : View(frame, parent) {
    // Promises Qt that painting covers the whole widget, so Qt does not erase it first. The
    // background fill in render() keeps that promise, even with no base map.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    // Goes through the clamping, since zoom_ starts at 0, below minZoom.
    setCamera(camera);

    myLocationButton_ = new ui::Button(QRectF(0, 0, buttonSize, buttonSize), this);
    myLocationButton_->setImage(myLocationIcon());
    myLocationButton_->setBackgroundColor(QColor(255, 255, 255, 235));
    myLocationButton_->setCornerRadius(buttonSize / 2);
    myLocationButton_->setHidden(true);
    // Recentres at the present zoom. Until a position has arrived a press does nothing.
    myLocationButton_->setAction([this] {
        if (myLocation_) animateToCamera(CameraPosition{*myLocation_, static_cast<float>(zoom_)});
    });
    placeControls();
}

// Defined here, where LocationFollower is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
MapView::~MapView() = default;

// The zoom is narrowed from double to float here, so setCamera(camera()) may shift it by a
// rounding error.
CameraPosition MapView::camera() const {
    return CameraPosition{WebMercator::unproject(center_), static_cast<float>(zoom_)};
}

void MapView::setCamera(const CameraPosition& camera) {
    stopAnimation();
    setCenter(WebMercator::project(camera.target), camera.zoom);
}

// Both values are clamped, so panning stops when the view's middle reaches the world's edge; the
// area beyond may still show. It leaves a running animation alone because the animation's own
// steps call it.
void MapView::setCenter(const WorldPoint& center, double zoom) {
    center_ = {std::clamp(center.x, 0.0, 1.0), std::clamp(center.y, 0.0, 1.0)};
    zoom_ = std::clamp(zoom, static_cast<double>(minZoom), static_cast<double>(maxZoom));
    update();
}

// Replaces a glide under way, starting from wherever that one had got to. The start and end are
// fixed here, and the steps run later from the event loop.
void MapView::animateToCamera(const CameraPosition& camera) {
    if (!ui::View::animationsEnabled()) {
        setCamera(camera);
        return;
    }
    stopAnimation();
    animationFrom_ = this->camera();
    animationTo_ = camera;
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(animationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // Interpolating projected points rather than degrees keeps the centre on a straight line
    // across the map. The lambda copies both points, as these locals are gone when it runs.
    const WorldPoint from = WebMercator::project(animationFrom_.target);
    const WorldPoint to = WebMercator::project(animationTo_.target);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& value) {
        const double t = value.toDouble();
        setCenter({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                  animationFrom_.zoom + (animationTo_.zoom - animationFrom_.zoom) * t);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // The animation is still emitting this signal, so it is deleted later, not at once.
        // Clearing the pointer makes isAnimatingCamera() false before the last repaint is
        // requested.
        animation_->deleteLater();
        animation_ = nullptr;
        setCenter(WebMercator::project(animationTo_.target), animationTo_.zoom);
    });
    animation_->start();
}

bool MapView::isAnimatingCamera() const { return animation_ != nullptr; }

void MapView::stopAnimation() {
    if (animation_ == nullptr) return;
    // Disconnecting first means neither lambda can run again: the camera stays at the last step
    // reached and does not jump to animationTo_.
    animation_->disconnect(this);
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
}

CameraPosition MapView::cameraFitting(const maps::CoordinateRect& bounds) const {
    return cameraFitting(bounds, QMarginsF());
}

CameraPosition MapView::cameraFitting(const maps::CoordinateRect& bounds, const QMarginsF& padding) const {
    const WorldPoint northEast = WebMercator::project(bounds.northEast);
    const WorldPoint southWest = WebMercator::project(bounds.southWest);
    const double worldWidth = northEast.x - southWest.x;
    // World y grows southward, so the south edge has the larger y.
    const double worldHeight = southWest.y - northEast.y;
    const WorldPoint middle{(northEast.x + southWest.x) / 2, (northEast.y + southWest.y) / 2};
    // At least one point is kept, so padding larger than the view cannot make the area zero or
    // negative.
    const double areaWidth = std::max(1.0, width() - padding.left() - padding.right());
    const double areaHeight = std::max(1.0, height() - padding.top() - padding.bottom());
    double zoom = maxZoom;
    // Points per world width at which that side just fits. A side without extent gives infinity
    // and leaves the choice to the other; if both do, maxZoom stands. For example, a rectangle
    // 0.25 wide and 0.5 high in an 800 by 600 area gives 3200 and 1200; the smaller wins, so both
    // sides fit.
    const double scaleX = worldWidth > 0 ? areaWidth / worldWidth : INFINITY;
    const double scaleY = worldHeight > 0 ? areaHeight / worldHeight : INFINITY;
    const double fitting = std::min(scaleX, scaleY);
    if (std::isfinite(fitting) && fitting > 0) zoom = std::log2(fitting / WebMercator::tileSize);
    zoom = std::clamp(zoom, static_cast<double>(minZoom), static_cast<double>(maxZoom));
    // The camera keeps its zoom as a float: one a hair too large would push the edges out.
    float shown = static_cast<float>(zoom);
    if (static_cast<double>(shown) > zoom) shown = std::nextafter(shown, 0.0F);
    // The rectangle's middle goes to the middle of the padded area.
    const double scale = WebMercator::scale(shown);
    const WorldPoint centre{middle.x - (padding.left() - padding.right()) / 2 / scale,
                            middle.y - (padding.top() - padding.bottom()) / 2 / scale};
    return CameraPosition{WebMercator::unproject(centre), shown};
}

void MapView::setBaseMap(std::shared_ptr<MapLayer> layer) {
    // A layer is shared and may live on elsewhere; without this it would go on repainting this
    // view. It also keeps setting the same layer twice from connecting it twice.
    if (baseMap_) baseMap_->disconnect(this);
    baseMap_ = std::move(layer);
    if (baseMap_) connect(baseMap_.get(), &MapLayer::changed, this, [this] { update(); });
    update();
}

// Null is ignored, which lets painting and tap handling dereference without a check. Adding order
// is stacking order: later markers are drawn over earlier ones.
void MapView::addMarker(std::shared_ptr<Marker> marker) {
    if (!marker) return;
    markers_.push_back(std::move(marker));
    update();
}

void MapView::addPolyline(std::shared_ptr<Polyline> polyline) {
    if (!polyline) return;
    polylines_.push_back(std::move(polyline));
    update();
}

void MapView::clear() {
    markers_.clear();
    polylines_.clear();
    // The selection holds its own share of the marker, so without this the window would stay open
    // for a marker no longer on the map.
    selected_.reset();
    update();
}

// Null closes the window. The marker is not looked up in markers_, so one that was not added would
// get a window without a pin.
void MapView::setSelectedMarker(std::shared_ptr<Marker> marker) {
    selected_ = std::move(marker);
    update();
}

void MapView::setAllGesturesEnabled(bool enabled) {
    settings_.scrollGestures = enabled;
    settings_.zoomGestures = enabled;
}

void MapView::setMyLocationButton(bool shown) {
    settings_.myLocationButton = shown;
    myLocationButton_->setHidden(!shown);
}

// Disabling drops the follower but keeps the last position, which render() then hides. If location
// services are off no follower is made, and a later call with true tries again; positions given to
// setMyLocation() are drawn either way.
void MapView::setMyLocationEnabled(bool enabled) {
    myLocationEnabled_ = enabled;
    if (!enabled) {
        follower_.reset();
    } else if (!follower_ && location::LocationManager::locationServicesEnabled()) {
        follower_ = std::make_unique<LocationFollower>(*this);
    }
    update();
}

void MapView::setMyLocation(std::optional<maps::Coordinate> location) {
    myLocation_ = location;
    update();
}

// A snapshot of the camera and view size; one kept by a caller does not follow later moves or
// resizes.
MapProjection MapView::projection() const { return MapProjection(center_, zoom_, QSizeF(size())); }

QPointF MapView::pointForCoordinate(const maps::Coordinate& coordinate) const {
    return projection().toView(WebMercator::project(coordinate));
}

maps::Coordinate MapView::coordinateForPoint(const QPointF& point) const {
    return WebMercator::unproject(projection().toWorld(point));
}

// The position is at the bottom middle of the icon, so a 30 by 40 icon with its tip at (100, 100)
// covers x 85 to 115 and y 60 to 100. paintMarkers() places pixmaps by the same rule.
QRectF MapView::markerFrame(const Marker& marker) const {
    const QPointF tip = pointForCoordinate(marker.position);
    const QSizeF size =
        marker.icon.isNull() ? QSizeF(Marker::pinWidth, Marker::pinHeight) : marker.icon.size();
    return {tip.x() - size.width() / 2, tip.y() - size.height(), size.width(), size.height()};
}

std::optional<QRectF> MapView::infoWindowFrame() const {
    if (!selected_ || (selected_->title.empty() && selected_->snippet.empty())) return std::nullopt;
    const QFontMetricsF titleMetrics(windowFont(14, true));
    const QFontMetricsF snippetMetrics(windowFont(13, false));
    double textWidth = 0;
    double textHeight = 0;
    if (!selected_->title.empty()) {
        textWidth = titleMetrics.horizontalAdvance(QString::fromStdString(selected_->title));
        textHeight += titleMetrics.height();
    }
    if (!selected_->snippet.empty()) {
        textWidth =
            std::max(textWidth, snippetMetrics.horizontalAdvance(QString::fromStdString(selected_->snippet)));
        textHeight += snippetMetrics.height();
    }
    // Never wider than the view leaves room for.
    const double roomWidth = std::max(2 * infoWindowPadding, width() - 2 * infoWindowEdge);
    const double boxWidth = std::min(
        std::min(textWidth, infoWindowMaxWidth - 2 * infoWindowPadding) + 2 * infoWindowPadding, roomWidth);
    const double boxHeight = textHeight + 2 * infoWindowPadding;
    const QRectF marker = markerFrame(*selected_);
    QRectF box(marker.center().x() - boxWidth / 2, marker.top() - infoWindowArrow - boxHeight, boxWidth,
               boxHeight);
    // Shifted until it is wholly on the map: sideways along the top of the marker, and below the
    // marker's point when there is no room above it.
    box.moveLeft(std::clamp(box.left(), infoWindowEdge, std::max(infoWindowEdge, width() - infoWindowEdge - boxWidth)));
    // These three steps depend on their order: below the marker if there is no room above, then up
    // if that runs off the bottom, even over the marker. The top edge comes last, so a box taller
    // than the view shows its beginning.
    if (box.top() < infoWindowEdge) box.moveTop(marker.bottom() + infoWindowArrow);
    if (box.bottom() > height() - infoWindowEdge) box.moveTop(height() - infoWindowEdge - boxHeight);
    if (box.top() < infoWindowEdge) box.moveTop(infoWindowEdge);
    return box;
}

void MapView::render(QPainter& painter) {
    const MapProjection frame = projection();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), frame.size()),
                     backgroundColor().isValid() ? backgroundColor() : plainBackground);
    if (baseMap_) {
        // Saved and restored so that a transform, clip or pen set by the layer does not carry over
        // to what is drawn next.
        painter.save();
        baseMap_->paint(painter, frame);
        painter.restore();
    }
    paintPolylines(painter, frame);
    // Drawn before the markers, so a pin at the user's position covers the dot. The flag is
    // checked too, as the position outlives disabling.
    if (myLocationEnabled_ && myLocation_) {
        const QPointF at = frame.toView(WebMercator::project(*myLocation_));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(66, 133, 244, 50));
        painter.drawEllipse(at, 16, 16);
        painter.setPen(QPen(Qt::white, 2.5));
        painter.setBrush(QColor(66, 133, 244));
        painter.drawEllipse(at, 7, 7);
    }
    paintMarkers(painter, frame);
    paintInfoWindow(painter);
    paintAttribution(painter);
}

void MapView::paintPolylines(QPainter& painter, const MapProjection& frame) const {
    // Rounds up to the next closer level: zoom 12.3 asks for level 13, so the line is not coarser
    // than the view calls for.
    const int level = std::clamp(static_cast<int>(std::ceil(frame.zoom())), 0, static_cast<int>(maxZoom) + 1);
    const QRectF visible = frame.visibleWorld();
    for (const auto& polyline : polylines_) {
        const Polyline::Level& drawn = polyline->level(level);
        if (drawn.points.empty()) continue;
        // The stroke width turned into world units. A line just outside the view still reaches in
        // by half its width, so its run must not be skipped.
        const double margin = polyline->strokeWidth / frame.scale();
        const QRectF view = visible.adjusted(-margin, -margin, margin, margin);
        QPen pen(polyline->strokeColor, polyline->strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPolygonF piece;
        std::size_t pieceEnd = 0;
        // Ends the stretch collected so far. Fewer than two points make no line and are dropped.
        const auto flush = [&] {
            if (piece.size() >= 2) painter.drawPolyline(piece);
            piece.clear();
        };
        for (const Polyline::Run& run : drawn.runs) {
            // A run's rectangle may be a line or a point: compare edges, not areas.
            const bool inView = run.bounds.left() <= view.right() && run.bounds.right() >= view.left() &&
                                run.bounds.top() <= view.bottom() && run.bounds.bottom() >= view.top();
            if (!inView) {
                flush();
                continue;
            }
            std::size_t first = run.first;
            // Neighbouring runs may share an end point: after run 0 to 10, run 10 to 20 adds from
            // 11. Joining them in one polyline keeps the corner round and stops a translucent
            // stroke from being painted twice there.
            if (!piece.isEmpty() && pieceEnd == run.first) ++first;
            for (std::size_t i = first; i <= run.last; ++i) piece.append(frame.toView(drawn.points[i]));
            pieceEnd = run.last;
        }
        // A path of one point is doubled so that the round cap paints it as a dot. If its run was
        // out of view, piece is empty, value(0) gives a default point, and the lone entry is
        // dropped by the flush.
        if (drawn.points.size() == 1) piece.append(piece.value(0));
        flush();
    }
}

void MapView::paintMarkers(QPainter& painter, const MapProjection& frame) const {
    // Pixmaps are asked for at the device's pixel density to stay sharp; without a device, one
    // pixel per point is assumed.
    const qreal scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF bounds(QPointF(0, 0), frame.size());
    for (const auto& marker : markers_) {
        const QPixmap& pixmap = marker->pixmap(scale);
        const QSizeF size = pixmap.deviceIndependentSize();
        const QPointF tip = frame.toView(WebMercator::project(marker->position));
        const QRectF target(tip.x() - size.width() / 2, tip.y() - size.height(), size.width(), size.height());
        if (!target.intersects(bounds)) continue;
        painter.drawPixmap(target.topLeft(), pixmap);
    }
}

void MapView::paintInfoWindow(QPainter& painter) const {
    const std::optional<QRectF> box = infoWindowFrame();
    if (!box) return;
    QPainterPath bubble;
    bubble.addRoundedRect(*box, 6, 6);
    // The arrow points at the marker from whichever side the window ended up on, where it
    // can; a window pushed over the marker itself has none.
    const QRectF marker = markerFrame(*selected_);
    const double middle = std::clamp(marker.center().x(), box->left() + 6 + infoWindowArrow,
                                     box->right() - 6 - infoWindowArrow);
    QPainterPath arrow;
    if (box->bottom() <= marker.top()) {
        // The base starts one point inside the box so that the two shapes overlap and unite into a
        // single outline, with no line between them. Directly above a marker the gap is 8 points,
        // so the tip just touches the icon's top.
        arrow.moveTo(middle - infoWindowArrow, box->bottom() - 1);
        arrow.lineTo(middle, box->bottom() + infoWindowArrow);
        arrow.lineTo(middle + infoWindowArrow, box->bottom() - 1);
    } else if (box->top() >= marker.bottom()) {
        arrow.moveTo(middle - infoWindowArrow, box->top() + 1);
        arrow.lineTo(middle, box->top() - infoWindowArrow);
        arrow.lineTo(middle + infoWindowArrow, box->top() + 1);
    }
    // With neither side chosen the path is still empty, and uniting it leaves the plain box.
    arrow.closeSubpath();
    bubble = bubble.united(arrow);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(bubble);

    const QRectF text =
        box->adjusted(infoWindowPadding, infoWindowPadding, -infoWindowPadding, -infoWindowPadding);
    double y = text.top();
    painter.setPen(Qt::black);
    // Draws one line and moves y down by its height, the same sum infoWindowFrame() used for the
    // box. An empty value takes no space, so a snippet alone starts at the top.
    const auto line = [&](const std::string& value, const QFont& font) {
        if (value.empty()) return;
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QString elided =
            metrics.elidedText(QString::fromStdString(value), Qt::ElideRight, text.width());
        painter.drawText(QRectF(text.left(), y, text.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, elided);
        y += metrics.height();
    };
    line(selected_->title, windowFont(14, true));
    painter.setPen(QColor(90, 90, 90));
    line(selected_->snippet, windowFont(13, false));
}

void MapView::paintAttribution(QPainter& painter) const {
    if (!baseMap_) return;
    const QString text = baseMap_->attribution();
    if (text.isEmpty()) return;
    const QFont font = windowFont(9, false);
    const QFontMetricsF metrics(font);
    // Sits in the bottom left corner; the additions leave 4 points beside the text and 2 above and
    // below, as it is drawn centred.
    const QRectF box(0, height() - metrics.height() - 4, metrics.horizontalAdvance(text) + 8,
                     metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 190));
    painter.drawRect(box);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(box, Qt::AlignCenter, text);
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void MapView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    placeControls();
}

// Needs the button to exist, so the constructor calls it last. In a 400 by 600 view the button
// goes to (348, 532).
void MapView::placeControls() {
    myLocationButton_->setFrame(QRectF(width() - buttonSize - controlMargin,
                                       height() - buttonSize - controlMargin - 16, buttonSize, buttonSize));
}

void MapView::zoomAround(const QPointF& anchor, double zoom) {
    stopAnimation();
    const MapProjection before = projection();
    const WorldPoint fixed = before.toWorld(anchor);
    // Clamped before the scale is taken: otherwise zooming in at maxZoom would compute a centre
    // for a scale that is not applied, and the map would slide. Going from zoom 10 to 11 around a
    // point 100 points right of the middle moves the centre 50 of the old points towards it.
    const double newZoom = std::clamp(zoom, static_cast<double>(minZoom), static_cast<double>(maxZoom));
    const double scale = WebMercator::scale(newZoom);
    // Keep the world point under the anchor where it is.
    setCenter(
        {fixed.x - (anchor.x() - width() / 2.0) / scale, fixed.y - (anchor.y() - height() / 2.0) / scale},
        newZoom);
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    lastDragAt_ = event->position();
    dragging_ = false;
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF at = event->position();
    // Once set, this holds until release, so returning to the start is no tap. It is set with
    // scrolling disabled too: a long drag then moves nothing and taps nothing.
    if (!dragging_ && QLineF(*pressAt_, at).length() > tapSlop) dragging_ = true;
    if (dragging_ && settings_.scrollGestures) {
        stopAnimation();
        const double scale = WebMercator::scale(zoom_);
        // The centre moves against the pointer, so the map moves with it.
        setCenter(
            {center_.x - (at.x() - lastDragAt_.x()) / scale, center_.y - (at.y() - lastDragAt_.y()) / scale},
            zoom_);
    }
    // Updated within the slop as well, so the map does not jump by those first points when the
    // drag begins.
    lastDragAt_ = at;
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    const bool tap = !dragging_;
    // Cleared before tapAt() calls the delegate, so the press is over by the time outside code
    // runs.
    pressAt_.reset();
    dragging_ = false;
    if (tap) tapAt(event->position());
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The second press of a double click: zoom in, and let its release be no tap.
    pressAt_.reset();
    if (settings_.zoomGestures) zoomAround(event->position(), zoom_ + 1);
}

void MapView::wheelEvent(QWheelEvent* event) {
    if (!settings_.zoomGestures) {
        // Left unaccepted so that a parent, such as a scrolling area, can use the wheel.
        event->ignore();
        return;
    }
    // A usual wheel notch reports 120, which is half a zoom level.
    zoomAround(event->position(), zoom_ + event->angleDelta().y() / 240.0);
    event->accept();
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture && settings_.zoomGestures) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->scaleFactor() > 0) {
                // Zoom is logarithmic, so a factor of 2 is one level, and successive factors
                // multiply as their logarithms add. The check above keeps log2 away from zero.
                zoomAround(mapFromGlobal(pinch->centerPoint()), zoom_ + std::log2(pinch->scaleFactor()));
            }
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture && settings_.zoomGestures) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a change relative to 1: 0.1 means ten percent larger, about 0.14 of a
            // level.
            zoomAround(native->position(), zoom_ + std::log2(1.0 + native->value()));
            return true;
        }
    }
    return View::event(event);
}

void MapView::tapAt(const QPointF& point) {
    // Tested before the markers because the window is drawn over them; a tap on it keeps it open.
    if (const std::optional<QRectF> window = infoWindowFrame(); window && window->contains(point)) {
        if (delegate_ != nullptr) delegate_->didTapInfoWindowOfMarker(*this, *selected_);
        return;
    }
    // Runs backwards, as the last marker drawn is on top where markers overlap.
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
        if (!markerFrame(**it).contains(point)) continue;
        // A copy of the pointer keeps the marker alive should the delegate clear the map. The
        // iterator may be invalid after that call, and both paths return without using it again.
        std::shared_ptr<Marker> marker = *it;
        if (delegate_ != nullptr && delegate_->didTapMarker(*this, *marker)) return;
        setSelectedMarker(std::move(marker));
        return;
    }
    // The window closes before the delegate hears of the tap, so a marker it selects in the
    // callback stays selected.
    setSelectedMarker(nullptr);
    if (delegate_ != nullptr) delegate_->didTapAtCoordinate(*this, coordinateForPoint(point));
}

}  // namespace peregra::platform::mapview
