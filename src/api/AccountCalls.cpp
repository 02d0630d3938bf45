/*
 * Each call here builds one HTTP request from its arguments, and its callback sorts the answer
 * into a success or a failure that the caller can show or act on. Bodies are encoded before
 * anything is sent, so a failure at that stage is posted to the main queue instead of coming from
 * the client. The request holds copies of the arguments and the callback captures only the
 * completion, so nothing refers to the caller's objects after the function returns. Log-in and
 * profile fetch judge the HTTP status before decoding, while sign-up and profile edit go by the
 * decoded answer.
 */
#include "api/AccountCalls.h"

#include <utility>

#include <QUrl>

#include <nlohmann/json.hpp>

#include "api/CallSupport.h"
#include "api/RouteServerAddress.h"
#include "model/DBLoginRequest.h"
#include "model/DBLoginResponse.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/Json.h"
#include "platform/foundation/MainQueue.h"
#include "platform/net/HttpClient.h"

namespace peregra {

namespace {

using platform::foundation::dispatchMain;
using platform::foundation::Result;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::JsonAnswer;

// Posts a failure found before sending to the main queue, so that a caller on the main thread can
// finish its own work after the call before the completion runs.
template <class T>
void failLater(AccountCompletion<T> completion, std::string message) {
    dispatchMain([completion = std::move(completion), message = std::move(message)] {
        completion(Result<std::shared_ptr<T>>::failure(message));
    });
}

// Assigns the header list whole, so a caller that needs another header, such as the bearer token,
// must append it to the returned request.
HttpRequest jsonPost(const std::string& url, std::string headerName, std::string body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{std::move(headerName), "application/json"}};
    request.body = std::move(body);
    return request;
}

// Both conditions must hold: a response marked as received but carrying a transport error counts
// as no answer, and its status and body are then not read.
bool answered(const HttpResponse& response) { return response.received && !response.transportError; }

}  // namespace

void requestLogin(platform::net::HttpClient& client, const QUrl& server, const std::string& userName,
                  const std::string& password, AccountCompletion<DBLoginResponse> completion) {
    DBLoginRequest credentials;
    credentials.userName = userName;
    credentials.password = password;
    // Encoding fails when the name or the password is not valid UTF-8; nothing is sent then, and
    // the caller gets the general problem text.
    auto body = callSupport::encodeBody(credentials.toJson());
    if (!body.ok()) {
        failLater(std::move(completion), someProblemMessage);
        return;
    }
    client.send(jsonPost(callSupport::address(server, routeServerPath::login), "content-type",
                         std::move(body).value()),
                [completion = std::move(completion)](const HttpResponse& response) {
                    using Outcome = Result<std::shared_ptr<DBLoginResponse>>;
                    if (!answered(response)) {
                        completion(Outcome::failure(connectionProblemsMessage));
                        return;
                    }
                    if (response.statusCode != 200) {
                        // A body of {"login failure": ["Wrong name", "Try again"]} gives "Wrong
                        // name\nTry again". A body that is not JSON, or has another shape, gives
                        // no texts and falls back to the general message.
                        auto texts = callSupport::joinedErrorTexts(response.body, "login failure");
                        completion(Outcome::failure(texts ? *texts : generalErrorMessage));
                        return;
                    }
                    auto login = decodeJsonText<DBLoginResponse>(response.body);
                    // The decoder's own error is replaced, because the failure message is shown to
                    // the user as it stands.
                    completion(login.ok() ? std::move(login) : Outcome::failure(someProblemMessage));
                });
}

void fetchUserProfile(platform::net::HttpClient& client, const QUrl& server, const std::string& token,
                      AccountCompletion<DBUserLogin> completion) {
    HttpRequest request;
    request.url = callSupport::address(server, routeServerPath::profile);
    request.headers = {callSupport::bearer(token)};
    client.send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        using Outcome = Result<std::shared_ptr<DBUserLogin>>;
        if (!answered(response)) {
            completion(Outcome::failure(connectionProblemsMessage));
            return;
        }
        if (response.statusCode != 200) {
            // The body is not consulted, so a 500 and a 401 give the same message.
            completion(Outcome::failure(authorizationProblemsMessage));
            return;
        }
        auto profile = decodeJsonText<DBUserLogin>(response.body);
        completion(profile.ok() ? std::move(profile) : Outcome::failure(connectionProblemsMessage));
    });
}

void createAccount(platform::net::HttpClient& client, const QUrl& server, const DBSignUpRequest& request,
                   AccountCompletion<DBSignUpResponse> completion) {
    auto body = callSupport::encodeBody(request.toJson());
    if (!body.ok()) {
        failLater(std::move(completion), cannotSignUpMessage);
        return;
    }
    // The client fails the call itself when the transfer breaks or the answer is not JSON, so past
    // the first check there is a parsed value and the raw body it came from.
    client.sendForJson(
        jsonPost(callSupport::address(server, routeServerPath::accounts), "content-type",
                 std::move(body).value()),
        [completion = std::move(completion)](Result<JsonAnswer> answer) {
            using Outcome = Result<std::shared_ptr<DBSignUpResponse>>;
            if (!answer.ok()) {
                completion(Outcome::failure(cannotSignUpMessage));
                return;
            }
            // Decoding comes before the search for error texts, since the status is not examined
            // and only a successful decode marks the account as created.
            auto account = DBSignUpResponse::fromJson(answer->value);
            if (account.ok()) {
                completion(std::move(account));
                return;
            }
            // The server gives its reason under the key of the rule the form broke.
            for (const char* key : {"DuplicateUserName", "InvalidPassword", "InvalidUserName"}) {
                // The order of the keys decides which reason is shown: with texts under both
                // "InvalidPassword" and "InvalidUserName", only those of the password are
                // reported.
                if (auto texts = callSupport::joinedErrorTexts(answer->body, key)) {
                    completion(Outcome::failure(*texts));
                    return;
                }
            }
            completion(Outcome::failure(cannotSignUpMessage));
        });
}

void sendProfileEdit(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                     std::function<void(CallOutcome<std::shared_ptr<DBUser>>)> completion) {
    using Outcome = CallOutcome<std::shared_ptr<DBUser>>;
    // Moves the completion out of the enclosing parameter, which is empty afterwards. Each use
    // must therefore be followed by a return, or the send below would capture an empty function.
    auto deliverLater = [&completion](Outcome outcome) {
        dispatchMain(
            [completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); });
    };
    // This check comes before the encoding, so a user without a token is reported as not signed in
    // even if the record could not be encoded either. It also makes the later dereference of the
    // token valid.
    if (!user.token) {
        deliverLater(Outcome::problem(CallStatus::notSignedIn, "no user is signed in"));
        return;
    }
    auto body = callSupport::encodeBody(user.toJson());
    if (!body.ok()) {
        deliverLater(Outcome::problem(CallStatus::encodingFailed, body.error()));
        return;
    }
    HttpRequest request = jsonPost(callSupport::address(server, routeServerPath::profileEdit), "Content-Type",
                                   std::move(body).value());
    request.headers.push_back(callSupport::bearer(*user.token));
    client.sendForJson(std::move(request), [completion = std::move(completion)](Result<JsonAnswer> answer) {
        if (!answer.ok()) {
            completion(Outcome::problem(CallStatus::failed, answer.error()));
            return;
        }
        auto edited = DBUser::fromJson(answer->value);
        // Here the decoder's error is passed on, unlike in the calls above, because this outcome
        // carries a description for diagnostics and a status for the caller to act on.
        if (!edited.ok()) {
            completion(Outcome::problem(CallStatus::undecodable, edited.error()));
            return;
        }
        completion(Outcome::success(std::move(edited).value()));
    });
}

}  // namespace peregra
