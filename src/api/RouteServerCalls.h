#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/CallOutcome.h"

class QUrl;

namespace peregra::platform::net {
class HttpClient;
}

namespace peregra {

struct DBPlace;
struct DBPlaceRouteResponse;
struct DBRoute;
struct DBUser;
struct PlaceRoute;
enum class PlaceUpdate;

// The route server's calls for places, route ordering and favourites. Each takes the client that
// sends it and the server's address (the settings' value, checked as it was read; the path is
// appended to it as it is), sends one request
// and hands `completion` exactly one outcome, on the main thread and never inside the call.
// The HTTP status is not examined: an error status with a JSON body normally ends undecodable.
// The favourites calls, which decode nothing, are the exception: a status outside 2xx fails.
// Records are encoded when the call is made; later changes to them do not travel.

using PlaceResponses = std::vector<std::shared_ptr<DBPlaceRouteResponse>>;
using PlaceResponsesCompletion = std::function<void(CallOutcome<PlaceResponses>)>;
using PlacesCompletion = std::function<void(CallOutcome<std::vector<std::shared_ptr<DBPlace>>>)>;
// The favourites calls decode nothing: success carries the answer's JSON value.
using FavoriteCompletion = std::function<void(CallOutcome<nlohmann::json>)>;

// POST the stops with their positions; the answer's element i stands for the i-th stop.
void requestRoute(platform::net::HttpClient& client, const QUrl& server, const DBRoute& route,
                  PlaceResponsesCompletion completion);

void fetchPlacesByTag(platform::net::HttpClient& client, const QUrl& server, const std::string& category,
                      PlaceResponsesCompletion completion);

// `text` as the user typed it; it travels as one percent-encoded path segment. An empty text,
// and one that is exactly "." or ".." (it would name another address), fails without sending.
void fetchPlacesByTitle(platform::net::HttpClient& client, const QUrl& server, const std::string& text,
                        PlaceResponsesCompletion completion);

// The page of 20 places starting at `position` (counted from 1).
void fetchPlacesPage(platform::net::HttpClient& client, const QUrl& server, std::int64_t position,
                     PlacesCompletion completion);

// Adds or removes `place` among the user's favourites. Without a token in `user` nothing is
// sent and the outcome is notSignedIn; an answer with a status outside 2xx is a failure.
void updateFavoritePlace(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                         const PlaceRoute& place, PlaceUpdate update, FavoriteCompletion completion);

// Stores `route` among the user's favourite routes; notSignedIn as above.
void addFavoriteRoute(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                      const DBRoute& route, FavoriteCompletion completion);

}  // namespace peregra
