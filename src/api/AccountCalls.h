#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>

#include "api/CallOutcome.h"
#include "platform/foundation/Result.h"

class QUrl;

namespace peregra::platform::net {
class HttpClient;
}

namespace peregra {

struct DBLoginResponse;
struct DBSignUpRequest;
struct DBSignUpResponse;
struct DBUser;
struct DBUserLogin;

// The route server's account calls. Like the other calls, each takes the client that sends it and
// the server's address, sends one request and hands `completion` exactly one outcome on the main thread,
// never inside the call. The failure message of log-in, profile fetch and sign-up is the exact text their
// alert shows, which shows it translated (context "peregra::AccountCalls") where it is one of the texts
// below.

inline constexpr const char* connectionProblemsMessage =
    QT_TRANSLATE_NOOP("peregra::AccountCalls", "Internet connection problems");
inline constexpr const char* generalErrorMessage =
    QT_TRANSLATE_NOOP("peregra::AccountCalls", "General error message");
inline constexpr const char* someProblemMessage =
    QT_TRANSLATE_NOOP("peregra::AccountCalls", "Some problem happened");
inline constexpr const char* authorizationProblemsMessage =
    QT_TRANSLATE_NOOP("peregra::AccountCalls", "Authorization problems.\nPlease, try again later.");
inline constexpr const char* cannotSignUpMessage =
    QT_TRANSLATE_NOOP("peregra::AccountCalls", "Cannot sign up. \nPlease, try again later");

template <class T>
using AccountCompletion = std::function<void(platform::foundation::Result<std::shared_ptr<T>>)>;

// POST the credentials. Failure: "Internet connection problems" (no answer); for a status other
// than 200 the "login failure" texts of the error body joined with "\n", else "General error
// message"; "Some problem happened" when a 200 answer is not a log-in response.
void requestLogin(platform::net::HttpClient& client, const QUrl& server, const std::string& userName,
                  const std::string& password, AccountCompletion<DBLoginResponse> completion);

// GET the profile with the bearer token. Failure: "Internet connection problems" (no answer, or
// a 200 answer that is not a profile); "Authorization problems.\nPlease, try again later." for
// any status other than 200.
void fetchUserProfile(platform::net::HttpClient& client, const QUrl& server, const std::string& token,
                      AccountCompletion<DBUserLogin> completion);

// POST the sign-up form. Success when the answer decodes as a created account, whatever the
// status; else the server's reason: the texts under "DuplicateUserName", "InvalidPassword" or
// "InvalidUserName" (the first there) joined with "\n"; else "Cannot sign up.
// \nPlease, try again later".
void createAccount(platform::net::HttpClient& client, const QUrl& server, const DBSignUpRequest& request,
                   AccountCompletion<DBSignUpResponse> completion);

// POST the whole user, token included, with the user's token as bearer. Success carries the
// user decoded from the answer. Without a token nothing is sent (notSignedIn).
void sendProfileEdit(platform::net::HttpClient& client, const QUrl& server, const DBUser& user,
                     std::function<void(CallOutcome<std::shared_ptr<DBUser>>)> completion);

}  // namespace peregra
