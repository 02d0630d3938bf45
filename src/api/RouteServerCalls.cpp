/*
 * Place and route queries share one path: each builds a request and passes it to a helper that
 * decodes an array of records. Changes to favourites share another, which checks the token,
 * encodes the record and judges the HTTP status. Failures found before sending are posted to the
 * main queue, and the others come from the client's callback. In both cases the caller's
 * completion is moved along the chain and called at the end, with the failure kept apart by status
 * so that the caller can tell a missing sign-in from a broken transfer.
 */
#include "api/RouteServerCalls.h"

#include <optional>

#include <QUrl>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/CallSupport.h"
#include "api/RouteServerAddress.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteRequest.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBRouteUpdate.h"
#include "model/DBUpdatePlace.h"
#include "model/DBUser.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "model/PlaceUpdate.h"
#include "platform/foundation/MainQueue.h"
#include "platform/net/HttpClient.h"

namespace peregra {

namespace {

using platform::foundation::dispatchMain;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::JsonAnswer;

const std::pair<std::string, std::string> jsonContent{"Content-Type", "application/json"};

// For outcomes known before anything is sent. The queued lambda owns both the completion and the
// outcome, so the caller's copies may be gone by the time it runs.
template <class T>
void deliverLater(std::function<void(CallOutcome<T>)> completion, CallOutcome<T> outcome) {
    dispatchMain([completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); });
}

// Sends `request` as a JSON answer call and hands the answer to `decode`, which gives the
// outcome of a received JSON answer.
template <class T, class Decode>
void send(HttpClient& client, HttpRequest request, std::function<void(CallOutcome<T>)> completion,
          Decode decode) {
    client.sendForJson(std::move(request), [completion = std::move(completion), decode = std::move(decode)](
                                               platform::foundation::Result<JsonAnswer> answer) {
        // Transport failures and answers that are not JSON end here, so `decode` can rely on a
        // parsed value and an HTTP status.
        if (!answer.ok()) {
            completion(CallOutcome<T>::problem(CallStatus::failed, answer.error()));
            return;
        }
        completion(decode(answer.value()));
    });
}

// A call whose answer is a JSON array of records of type R, decoded straight from the text.
// Only a failed decoding looks again at the text, to tell an answer that is not JSON (a failed
// call) from one that holds no such records.
template <class R>
void sendForArray(HttpClient& client, HttpRequest request,
                  std::function<void(CallOutcome<std::vector<std::shared_ptr<R>>>)> completion) {
    using Outcome = CallOutcome<std::vector<std::shared_ptr<R>>>;
    // Asks for the text instead of a parsed value, which spares building a JSON tree for a long
    // list before the records are made from it.
    client.sendForJsonText(
        std::move(request),
        [completion = std::move(completion)](platform::foundation::Result<platform::net::JsonText> answer) {
            if (!answer.ok()) {
                completion(Outcome::problem(CallStatus::failed, answer.error()));
                return;
            }
            // The HTTP status plays no part when the records decode; it is only reported along
            // with a failure.
            auto records = decodeJsonArrayText<R>(answer->body);
            if (records.ok()) {
                completion(Outcome::success(std::move(records).value()));
                return;
            }
            // This second pass over the text only validates it and builds no values, and it is
            // paid for on the failure path alone.
            const bool json = nlohmann::json::accept(answer->body);
            // An answer of {"error": ["No such place"]} with status 404 becomes undecodable, with
            // 404 and "No such place" alongside. A page of HTML becomes failed, with the status
            // but no server text.
            completion(Outcome::answered(
                json ? CallStatus::undecodable : CallStatus::failed,
                json ? records.error() : platform::net::notJsonFailure(answer->statusCode),
                answer->statusCode,
                json ? callSupport::joinedErrorTexts(answer->body, "error") : std::nullopt));
        });
}

// Sets the address alone and leaves the method and headers at the defaults of HttpRequest; these
// queries send no token.
HttpRequest getRequest(const QUrl& server, const std::string& path) {
    HttpRequest request;
    request.url = callSupport::address(server, path);
    return request;
}

// A favourites call: POST `body` with the user's token; any JSON answer is success.
void sendFavorite(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                  std::string_view path, const std::optional<nlohmann::json>& body,
                  FavoriteCompletion completion) {
    using Outcome = CallOutcome<nlohmann::json>;
    // Tested before the body, so a signed-out user gets notSignedIn even when the record is
    // missing as well. The bearer header below depends on this check.
    if (!user.token) {
        deliverLater(std::move(completion),
                     Outcome::problem(CallStatus::notSignedIn, "no user is signed in"));
        return;
    }
    // An absent body means that the caller could not form a record. It is turned into an encoding
    // failure here, so both favourites calls report it in the same way.
    auto text = body ? callSupport::encodeBody(*body)
                     : platform::foundation::Result<std::string>::failure(
                           "the request cannot be encoded: a record is missing");
    if (!text.ok()) {
        deliverLater(std::move(completion), Outcome::problem(CallStatus::encodingFailed, text.error()));
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = callSupport::address(server, path);
    request.headers = {jsonContent, callSupport::bearer(*user.token)};
    request.body = std::move(text).value();
    send<nlohmann::json>(client, std::move(request), std::move(completion), [](const JsonAnswer& answer) {
        // Nothing is decoded, so the status is the only sign that the server stored nothing.
        if (answer.statusCode < 200 || answer.statusCode > 299) {
            return Outcome::problem(CallStatus::failed, "the server answered with HTTP status " +
                                                            std::to_string(answer.statusCode));
        }
        return Outcome::success(answer.value);
    });
}

}  // namespace

// The stops go into the body as a JSON array in travel order, while the route's two priorities go
// into the path. An empty route is still sent, with "[]" as its body.
void requestRoute(platform::net::HttpClient& client, const QUrl& server, const DBRoute& route,
                  PlaceResponsesCompletion completion) {
    nlohmann::json stops = nlohmann::json::array();
    bool complete = true;
    for (std::size_t i = 0; i < route.route.size(); ++i) {
        const auto& stop = route.route[i];
        // One null stop gives up the whole request; skipping it would ask for a different route
        // from the one the user put together.
        if (!stop) {
            complete = false;
            break;
        }
        DBPlaceRouteRequest entry;
        entry.type = stop->type;
        entry.id = stop->id;
        // Positions count from 1, so the stops at indexes 0, 1 and 2 are sent as 1, 2 and 3.
        entry.position = static_cast<std::int64_t>(i) + 1;
        stops.push_back(entry.toJson());
    }
    // `stops` may hold only the entries before the gap when a stop is missing, so it is encoded
    // only if the loop ran to its end.
    auto body = complete ? callSupport::encodeBody(stops)
                         : platform::foundation::Result<std::string>::failure(
                               "the request cannot be encoded: a stop is missing");
    if (!body.ok()) {
        deliverLater(std::move(completion),
                     CallOutcome<PlaceResponses>::problem(CallStatus::encodingFailed, body.error()));
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = callSupport::address(server, routeServerPath::route(route));
    request.headers = {jsonContent};
    request.body = std::move(body).value();
    sendForArray<DBPlaceRouteResponse>(client, std::move(request), std::move(completion));
}

void fetchPlacesByTag(platform::net::HttpClient& client, const QUrl& server, const std::string& category,
                      PlaceResponsesCompletion completion) {
    // The path is complete before the request is handed over, so `category` need not outlive this
    // call.
    sendForArray<DBPlaceRouteResponse>(client, getRequest(server, routeServerPath::placesByTag(category)),
                                       std::move(completion));
}

void fetchPlacesByTitle(platform::net::HttpClient& client, const QUrl& server, const std::string& text,
                        PlaceResponsesCompletion completion) {
    // "/api/places/title/" alone is another request than a search.
    if (text.empty()) {
        deliverLater(std::move(completion),
                     CallOutcome<PlaceResponses>::problem(CallStatus::failed, "the search text is empty"));
        return;
    }
    sendForArray<DBPlaceRouteResponse>(client, getRequest(server, routeServerPath::placesByTitle(text)),
                                       std::move(completion));
}

// Gives full place records, unlike the searches by tag and title, which decode into the same
// response type as a requested route.
void fetchPlacesPage(platform::net::HttpClient& client, const QUrl& server, std::int64_t position,
                     PlacesCompletion completion) {
    sendForArray<DBPlace>(client, getRequest(server, routeServerPath::placesPage(position)),
                          std::move(completion));
}

void updateFavoritePlace(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                         const PlaceRoute& place, PlaceUpdate update, FavoriteCompletion completion) {
    // The place is converted in two steps, and the second may yield nothing. `body` then stays
    // empty, and sendFavorite reports the missing record without sending.
    const auto entry = DBUpdatePlace::forPlace(DBPlace::fromPlaceRoute(place));
    std::optional<nlohmann::json> body;
    if (entry) body = entry->toJson();
    // Adding and removing differ only in the path chosen from `update`; the body is the same for
    // both.
    sendFavorite(client, server, user, routeServerPath::favoritePlace(update), body, std::move(completion));
}

void addFavoriteRoute(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                      const DBRoute& route, FavoriteCompletion completion) {
    // As with a place, a route that cannot be turned into an update leaves `body` empty, and
    // sendFavorite answers with encodingFailed, provided that the user has a token.
    const auto update = DBRouteUpdate::fromRoute(route);
    std::optional<nlohmann::json> body;
    if (update) body = update->toJson();
    sendFavorite(client, server, user, routeServerPath::favoriteRoute, body, std::move(completion));
}

}  // namespace peregra
