/*
 * Builds the variable parts of the route server's paths as plain text, ready to be appended to the
 * server's address.
 */
#include "api/RouteServerAddress.h"

#include <QByteArray>
#include <QString>

#include "model/DBRoute.h"
#include "model/PlaceUpdate.h"

namespace peregra {

// Works byte by byte, so "a/b c" becomes "a%2Fb%20c" and a two-byte letter becomes two escapes.
std::string percentEncodedSegment(std::string_view text) {
    // Qt's encoding of the bytes themselves (QUrl::toPercentEncoding without the round trip
    // through UTF-16, which would replace bytes that are not UTF-8).
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding().toStdString();
}

std::string lowerCased(std::string_view text) {
    // The detour through QString lets letters outside ASCII change case too, which a byte-wise
    // conversion would miss.
    const QString qText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return qText.toLower().toStdString();
}

namespace routeServerPath {

std::string route(const DBRoute& route) {
    // The priorities travel only as a pair: if just one is set, it is left out. With 3 and 1 the
    // path ends in "/3/1".
    if (!route.ratingPriority || !route.anglePriority) return "//api/route";
    return "//api/route/" + std::to_string(*route.ratingPriority) + "/" +
           std::to_string(*route.anglePriority);
}

std::string placesByTag(std::string_view category) { return "/api/places/tag/" + lowerCased(category); }

std::string placesByTitle(std::string_view text) {
    return "/api/places/title/" + percentEncodedSegment(text);
}

// Position 40 gives "/api/places/20/40"; the position is not checked here.
std::string placesPage(std::int64_t position) {
    return "/api/places/" + std::to_string(placesPageSize) + "/" + std::to_string(position);
}

std::string favoritePlace(PlaceUpdate update) { return "/api/profile/" + std::string(toText(update)); }

}  // namespace routeServerPath

}  // namespace peregra
