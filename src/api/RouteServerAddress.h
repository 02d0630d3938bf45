#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace peregra {

struct DBRoute;
enum class PlaceUpdate;

// Paths of the route server's calls, appended character for character to the base address.
namespace routeServerPath {

// "//api/route" when either priority is absent, else "//api/route/<rating>/<angle>".
std::string route(const DBRoute& route);
// "/api/places/tag/" + the category in lower case (Unicode-aware).
std::string placesByTag(std::string_view category);
// "/api/places/title/" + the text as one percent-encoded segment.
std::string placesByTitle(std::string_view text);
// "/api/places/20/<position>".
std::string placesPage(std::int64_t position);
// "/api/profile/addplace" or "/api/profile/removeplace".
std::string favoritePlace(PlaceUpdate update);
inline constexpr std::string_view favoriteRoute = "/api/profile/updateroute";
inline constexpr std::string_view login = "/api/auth/login";
inline constexpr std::string_view profile = "/api/profile/home";
inline constexpr std::string_view accounts = "/api/accounts";
inline constexpr std::string_view profileEdit = "/api/profile/edit";

}  // namespace routeServerPath

// The page size of the place pages.
inline constexpr std::int64_t placesPageSize = 20;

// Every byte of the UTF-8 text but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%" and two
// upper-case hex digits, so that a slash, a blank or a non-Latin letter stays in one segment.
std::string percentEncodedSegment(std::string_view text);

// Lower case by Unicode rules ("ТРЕНД" → "тренд"), for UTF-8 text.
std::string lowerCased(std::string_view text);

}  // namespace peregra
