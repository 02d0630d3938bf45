/*
 * Turns a route into per-leg distances and walking times, then into translated text. The legs
 * stored with the route are tried first, and the stored path is measured only when they are absent
 * or don't match the stops. Totals are summed from the legs on every call, so they follow any
 * change to the list, and they go through the same formatting as a single leg.
 */
#include "model/RouteFigures.h"

#include <QCoreApplication>
#include <QString>
#include <cmath>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/NumberText.h"
#include "platform/maps/EncodedPath.h"
#include "platform/maps/PathMeasure.h"

namespace peregra {

namespace maps = platform::maps;

double RouteFigures::distanceMetres() const {
    double total = 0;
    for (const RouteLeg& leg : legs) total += leg.distanceMetres;
    return total;
}

double RouteFigures::durationSeconds() const {
    double total = 0;
    for (const RouteLeg& leg : legs) total += leg.durationSeconds;
    return total;
}

std::string RouteFigures::totalText() const { return legText({distanceMetres(), durationSeconds()}); }

std::optional<RouteFigures> RouteFigures::fromLegs(const std::optional<std::vector<RouteLeg>>& legs,
                                                   std::size_t stopCount) {
    // The check for two stops also keeps a single stop with an empty leg list from matching, since
    // 0 equals 1 - 1. With four stops, exactly three legs are accepted.
    if (!legs || stopCount < 2 || legs->size() != stopCount - 1) return std::nullopt;
    return RouteFigures{*legs, false};
}

std::optional<RouteFigures> RouteFigures::fromPath(const std::string& encodedPath,
                                                   const std::vector<std::shared_ptr<PlaceRoute>>& stops) {
    if (stops.size() < 2) return std::nullopt;
    std::vector<maps::Coordinate> positions;
    for (const auto& stop : stops) {
        const auto pair = stop ? stop->coordinatePair() : std::nullopt;
        // One null stop or one without coordinates drops the whole result, because the path is cut
        // at every stop in order.
        if (!pair) return std::nullopt;
        positions.push_back(*pair);
    }
    auto path = maps::EncodedPath::decode(encodedPath);
    if (!path.ok() || path->empty()) return std::nullopt;
    RouteFigures figures;
    figures.computed = true;
    for (const double metres : maps::PathMeasure::pieceLengths(path.value(), positions)) {
        // Time follows from length alone: 1000 m at 5000/3600 m/s gives 720 s.
        figures.legs.push_back({metres, metres / walkingMetresPerSecond});
    }
    return figures;
}

std::optional<RouteFigures> RouteFigures::of(const DBRoute& route) {
    // Legs of the wrong count are treated like absent ones, so the path still gets its chance.
    if (auto given = fromLegs(route.legs, route.route.size())) return given;
    if (route.polylinePoints) return fromPath(*route.polylinePoints, route.route);
    return std::nullopt;
}

std::string RouteFigures::distanceText(double metres) {
    // The unit is chosen after rounding, so 996 m becomes 1000 and reads "1.0 km", not "1000 m".
    // Negative input counts as zero.
    const double tens = std::round(std::max(0.0, metres) / 10) * 10;
    if (tens < 1000)
        return QCoreApplication::translate("peregra::RouteFigures", "%1 m")
            .arg(QString::fromStdString(platform::foundation::fixedText(tens, 0)))
            .toStdString();
    return QCoreApplication::translate("peregra::RouteFigures", "%1 km")
        .arg(QString::fromStdString(platform::foundation::fixedText(metres / 1000, 1)))
        .toStdString();
}

std::string RouteFigures::durationText(double seconds) {
    // Rounding to whole minutes comes before the split into hours, so 3599 s gives 60 minutes and
    // reads "1 h" rather than "60 min".
    const auto minutes = static_cast<long long>(std::llround(std::max(0.0, seconds) / 60));
    if (minutes < 60)
        return QCoreApplication::translate("peregra::RouteFigures", "%1 min").arg(minutes).toStdString();
    if (minutes % 60 == 0)
        return QCoreApplication::translate("peregra::RouteFigures", "%1 h").arg(minutes / 60).toStdString();
    return QCoreApplication::translate("peregra::RouteFigures", "%1 h %2 min")
        .arg(minutes / 60)
        .arg(minutes % 60)
        .toStdString();
}

std::string RouteFigures::legText(const RouteLeg& leg) {
    return distanceText(leg.distanceMetres) + " \u00b7 " + durationText(leg.durationSeconds);
}

}  // namespace peregra
