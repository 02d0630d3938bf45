/*
 * Lets tests make account calls as plain blocking functions. The app's client calls report through
 * a completion; the first three helpers wait for it and hand back its result. A further helper
 * chains them into a signed-in user, so a failure in the chain is reported in the calling test.
 * The last helper leaves the app's client aside and writes to a raw connection, because it must
 * choose the address it connects from.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include <QUrl>

#include "RawHttp.h"
#include "api/AccountCalls.h"
#include "api/CallSupport.h"
#include "model/DBLoginResponse.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpClient.h"
#include "support/AwaitCompletion.h"

namespace peregra::test {

using platform::foundation::Result;

// Blocks until the completion has run. If none arrives, the caller gets a failure reading "no
// outcome", so a test can treat silence like any other error. The request is captured by reference
// and stays alive on this frame while waiting.
inline Result<std::shared_ptr<DBSignUpResponse>> signUp(const std::string& base, const std::string& userName,
                                                        const std::string& password,
                                                        const std::string& email = "") {
    DBSignUpRequest request;
    request.userName = userName;
    request.password = password;
    request.email = email;
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBSignUpResponse>>>([&](auto done) {
        createAccount(platform::net::HttpClient::shared(), callSupport::serverAddress(base), request, done);
    });
    return outcome ? *outcome : Result<std::shared_ptr<DBSignUpResponse>>::failure("no outcome");
}

inline Result<std::shared_ptr<DBLoginResponse>> logIn(const std::string& base, const std::string& userName,
                                                      const std::string& password) {
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBLoginResponse>>>([&](auto done) {
        requestLogin(platform::net::HttpClient::shared(), callSupport::serverAddress(base), userName,
                     password, done);
    });
    return outcome ? *outcome : Result<std::shared_ptr<DBLoginResponse>>::failure("no outcome");
}

// Passes the token on as it is, even when empty or malformed, so tests can use it for refusals
// too.
inline Result<std::shared_ptr<DBUserLogin>> profileOf(const std::string& base, const std::string& token) {
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBUserLogin>>>([&](auto done) {
        fetchUserProfile(platform::net::HttpClient::shared(), callSupport::serverAddress(base), token, done);
    });
    return outcome ? *outcome : Result<std::shared_ptr<DBUserLogin>>::failure("no outcome");
}

// Signs up and logs in; the signed-in user as the login screen builds it (token set).
inline std::shared_ptr<DBUser> signedInUser(const std::string& base, const std::string& userName,
                                            const std::string& password = "a long enough password") {
    // Non-fatal checks are used because googletest's ASSERT macros cannot stand in a function that
    // returns a value. The function returns null instead when the log-in or profile fails, and
    // callers should assert the pointer before using it.
    EXPECT_TRUE(signUp(base, userName, password).ok());
    auto login = logIn(base, userName, password);
    EXPECT_TRUE(login.ok()) << (login.ok() ? "" : login.error());
    if (!login.ok()) return nullptr;
    auto profile = profileOf(base, login.value()->auth_token);
    EXPECT_TRUE(profile.ok());
    if (!profile.ok()) return nullptr;
    auto user = DBUser::fromUserLogin(*profile.value());
    // The token comes from the log-in answer, not from the profile, so it has to be added by hand.
    user->token = login.value()->auth_token;
    return user;
}

// One log-in from a client address of its own (a loopback address: each is another client to
// the server); the answer's status.
inline int logInFrom(int port, const std::string& address, const std::string& userName,
                     const std::string& password, const std::string& extraHeaders = {}) {
    RawConnection connection(port, address);
    connection.send(rawRequest("POST", "/api/auth/login",
                               nlohmann::json{{"userName", userName}, {"password", password}}.dump(),
                               extraHeaders));
    // Only the status is of interest: callers tell 200, 401 and 429 apart. The long wait leaves
    // room for many log-ins at the same time.
    return connection.readAnswer(std::chrono::seconds(30)).status;
}

}  // namespace peregra::test
