#include "api/RouteServerAddress.h"

#include <QString>

#include "model/DBRoute.h"
#include "model/PlaceUpdate.h"

namespace peregra {

std::string percentEncodedSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[byte >> 4]);
            encoded.push_back(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string lowerCased(std::string_view text) {
    const QString qText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return qText.toLower().toStdString();
}

namespace routeServerPath {

std::string route(const DBRoute& route) {
    if (!route.ratingPriority || !route.anglePriority) return "//api/route";
    return "//api/route/" + std::to_string(*route.ratingPriority) + "/" +
           std::to_string(*route.anglePriority);
}

std::string placesByTag(std::string_view category) { return "/api/places/tag/" + lowerCased(category); }

std::string placesByTitle(std::string_view text) {
    return "/api/places/title/" + percentEncodedSegment(text);
}

std::string placesPage(std::int64_t position) {
    return "/api/places/" + std::to_string(placesPageSize) + "/" + std::to_string(position);
}

std::string favoritePlace(PlaceUpdate update) { return "/api/profile/" + std::string(toText(update)); }

}  // namespace routeServerPath

}  // namespace peregra
