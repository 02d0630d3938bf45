/*
 * Runs the log-in, profile fetch, sign-up and profile edit calls against a stub HTTP server and
 * checks both sides: the request that arrives and the outcome the caller gets. A test queues its
 * answer first, then starts the call through awaitCompletion, which turns the completion callback
 * into a value to assert on. The first three calls report a Result whose error is the text for the
 * user, so their tables of answers share checkMessages. The profile edit reports a CallOutcome
 * with a status and a description, and has its own fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ApiTestSupport.h"
#include "api/AccountCalls.h"
#include "model/DBLoginResponse.h"
#include "model/DBRoute.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/PlaceRoute.h"

using namespace peregra;
using namespace peregra::test;
using nlohmann::json;
using peregra::platform::foundation::Result;

namespace {

// One answer and what the caller must be told: a message, or success.
struct AnswerCase {
    // Shown through SCOPED_TRACE, so a failed check names its row.
    const char* name;
    std::optional<StubAnswer> answer;  // none: nothing listens (the network is down)
    // None means the call must succeed; otherwise the error must equal this text exactly, line
    // breaks included.
    std::optional<std::string> message;
};

StubAnswer withStatus(int status, std::string body) { return StubAnswer::json(std::move(body), status); }

// Clearing the content type leaves an answer with neither a body nor a declared type, so the
// caller has only the status to go by.
StubAnswer emptyAnswer(int status) {
    StubAnswer answer = StubAnswer::json("", status);
    answer.contentType.clear();
    return answer;
}

// The null surname must decode as absent, while places and routes are empty but present: a 200
// answer that lacks routes is refused.
const char* const aProfile = R"({"name": "Анна", "surname": null, "places": [], "routes": [],
                                 "userName": "anna"})";
// Sent with status 200 and with 400 in the sign-up table; both must count as a created account.
const char* const aCreatedAccount = R"({"userName": "anna", "id": "u-1",
    "phoneNumberConfirmed": false, "twoFactorEnabled": false, "lockoutEnd": null,
    "lockoutEnabled": true, "accessFailedCount": 0})";

// Runs each case against a fresh stub (or a closed port) and compares the outcome.
template <class T, class Call>
void checkMessages(const std::vector<AnswerCase>& cases, Call call,
                   std::function<void(const T&)> checkSuccess = {}) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stub for each row keeps a queued answer or a request count from reaching the next
        // row.
        StubHttpServer stub;
        // The closed port stands unless the row has an answer, so a row without one meets a
        // refused connection while its stub stays idle.
        std::string base = StubHttpServer::closedPortURL();
        if (c.answer) {
            stub.enqueue(*c.answer);
            base = stub.baseURL();
        }
        auto outcome = awaitCompletion<Result<std::shared_ptr<T>>>([&](auto done) { call(base, done); });
        // A fatal assertion returns from this helper, so the rows after a failing one are not run.
        ASSERT_TRUE(outcome);
        if (c.message) {
            ASSERT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->error(), *c.message);
        } else {
            ASSERT_TRUE(outcome->ok()) << outcome->error();
            ASSERT_NE(outcome->value(), nullptr);
            // The check is optional, and calling an empty std::function would throw.
            if (checkSuccess) checkSuccess(*outcome->value());
        }
        // An answered row must cost exactly one request, even when the connection is dropped, so a
        // silent retry would fail here.
        EXPECT_EQ(stub.requestCount(), c.answer ? 1u : 0u);
    }
}

// The password holds a space, a quote and a non-ASCII letter, so the body matches only if the JSON
// escaping and the UTF-8 are right.
TEST(LoginCall, SendsTheCredentialsWithLowerCaseContentType) {
    StubHttpServer stub;
    stub.enqueue(withStatus(200, R"({"id": "u-1", "auth_token": "tok", "expires_in": 7200})"));
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBLoginResponse>>>(
        [&](auto done) { requestLogin(client(), address(stub.baseURL()), "anna", "pa ss\"wörd", done); });
    ASSERT_TRUE(outcome && outcome->ok());
    const auto arrived = onlyRequest(stub);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->method, "POST");
    EXPECT_EQ(arrived->target, "/api/auth/login");
    // This checks the exact spelling; the count on the next line ignores case, so together they
    // rule out a second copy of the header in another spelling.
    EXPECT_TRUE(arrived->hasHeaderSpelled("content-type"));
    EXPECT_EQ(arrived->headerCount("Content-Type"), 1u);
    EXPECT_EQ(arrived->header("content-type"), "application/json");
    EXPECT_EQ(arrived->headerCount("Authorization"), 0u);
    // Comparing parsed JSON leaves key order and spacing free, but an extra or missing key still
    // fails.
    EXPECT_EQ(bodyJson(*arrived), json({{"userName", "anna"}, {"password", "pa ss\"wörd"}}));
}

// No answer at all gives the connection text. A status other than 200 gives the server's texts or
// the general message, even for 201 with a valid log-in body. Only a 200 is decoded, and one that
// is no log-in record gives "Some problem happened".
TEST(LoginCall, OutcomeIsJudgedByAnswerThenStatusThenRecord) {
    // The server's texts are shown only if the body is an object whose values are all lists of
    // strings: two texts are joined by a line break, but adding "code": 7 beside a good list
    // brings back the general message.
    const std::vector<AnswerCase> cases = {
        {"two login failure texts",
         withStatus(400, R"({"login failure": ["Invalid user name.", "Or password."]})"),
         "Invalid user name.\nOr password."},
        {"unauthorised, empty body", emptyAnswer(401), "General error message"},
        {"200 without auth_token", withStatus(200, R"({"id": "u-1", "expires_in": 7200})"),
         "Some problem happened"},
        {"200 not JSON", StubAnswer::text("welcome"), "Some problem happened"},
        {"network down", std::nullopt, "Internet connection problems"},
        {"dropped connection", StubAnswer::dropped(), "Internet connection problems"},
        {"other keys only", withStatus(400, R"({"errors": ["bad"]})"), "General error message"},
        {"key holds a text", withStatus(400, R"({"login failure": "bad"})"), "General error message"},
        {"mixed list", withStatus(400, R"({"login failure": ["bad", 5]})"), "General error message"},
        {"another value not a list", withStatus(400, R"({"login failure": ["bad"], "code": 7})"),
         "General error message"},
        {"empty list", withStatus(400, R"({"login failure": []})"), "General error message"},
        {"empty object", withStatus(400, "{}"), "General error message"},
        {"array", withStatus(400, R"([["login failure"]])"), "General error message"},
        {"bare number", withStatus(400, "400"), "General error message"},
        {"HTML", StubAnswer::text("<h1>500</h1>", 500), "General error message"},
        {"error status with a log-in response",
         withStatus(201, R"({"id": "u-1", "auth_token": "tok", "expires_in": 7200})"),
         "General error message"},
        {"success", withStatus(200, R"({"id": "u-1", "auth_token": "tok", "expires_in": 7200})"),
         std::nullopt},
    };
    // The record type is spelled out because it cannot be deduced from the lambdas.
    checkMessages<DBLoginResponse>(
        cases,
        [](const std::string& base, auto done) {
            requestLogin(client(), address(base), "anna", "secret", done);
        },
        [](const DBLoginResponse& login) {
            EXPECT_EQ(login.auth_token, "tok");
            EXPECT_EQ(login.expires_in, 7200);
        });
}

TEST(ProfileFetch, SendsExactlyTheBearerToken) {
    // The dots, dash and underscore must reach the header unchanged.
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.e30.sig-_";
    StubHttpServer stub;
    stub.enqueue(withStatus(200, aProfile));
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBUserLogin>>>(
        [&](auto done) { fetchUserProfile(client(), address(stub.baseURL()), token, done); });
    ASSERT_TRUE(outcome && outcome->ok());
    const auto arrived = onlyRequest(stub);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->method, "GET");
    EXPECT_EQ(arrived->target, "/api/profile/home");
    EXPECT_TRUE(arrived->hasHeaderSpelled("Authorization"));
    EXPECT_EQ(arrived->headerCount("Authorization"), 1u);
    EXPECT_EQ(arrived->header("Authorization"), "Bearer " + token);
    // "Bearer " is 7 characters with its space, so nothing may follow the token.
    EXPECT_EQ(arrived->header("Authorization")->size(), 7 + token.size());
    // The token belongs in the header only, never in the request target.
    EXPECT_EQ(arrived->target.find(token), std::string::npos);
}

// The status is judged before the body: a 401 carrying a valid profile is still an authorization
// problem. A 200 that does not decode gives the same text as a lost connection.
TEST(ProfileFetch, OutcomeIsJudgedByAnswerThenStatusThenRecord) {
    const std::vector<AnswerCase> cases = {
        {"200 without routes", withStatus(200, R"({"places": [], "userName": "anna"})"),
         "Internet connection problems"},
        {"200 not JSON", StubAnswer::text("ok"), "Internet connection problems"},
        {"forbidden", withStatus(403, R"({"error": "forbidden"})"),
         "Authorization problems.\nPlease, try again later."},
        {"unauthorised with a profile body", withStatus(401, aProfile),
         "Authorization problems.\nPlease, try again later."},
        {"network down", std::nullopt, "Internet connection problems"},
        {"success", withStatus(200, aProfile), std::nullopt},
    };
    checkMessages<DBUserLogin>(
        cases,
        [](const std::string& base, auto done) { fetchUserProfile(client(), address(base), "tok", done); },
        [](const DBUserLogin& profile) {
            EXPECT_EQ(profile.name, "Анна");
            EXPECT_FALSE(profile.surname.has_value());
            EXPECT_EQ(profile.userName, "anna");
        });
}

// Name and surname stay unset; the request test expects them to be sent as empty strings, not left
// out.
DBSignUpRequest signUpForm() {
    DBSignUpRequest form;
    form.userName = "anna";
    form.password = "s3cret";
    form.email = "anna@example.org";
    return form;
}

TEST(SignUpCall, SendsTheFormWithLowerCaseContentType) {
    StubHttpServer stub;
    stub.enqueue(withStatus(200, aCreatedAccount));
    auto outcome = awaitCompletion<Result<std::shared_ptr<DBSignUpResponse>>>(
        [&](auto done) { createAccount(client(), address(stub.baseURL()), signUpForm(), done); });
    ASSERT_TRUE(outcome && outcome->ok());
    const auto arrived = onlyRequest(stub);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->method, "POST");
    EXPECT_EQ(arrived->target, "/api/accounts");
    EXPECT_TRUE(arrived->hasHeaderSpelled("content-type"));
    EXPECT_EQ(arrived->headerCount("Content-Type"), 1u);
    EXPECT_EQ(arrived->headerCount("Authorization"), 0u);
    EXPECT_EQ(bodyJson(*arrived), json({{"userName", "anna"},
                                        {"password", "s3cret"},
                                        {"email", "anna@example.org"},
                                        {"name", ""},
                                        {"surname", ""}}));
}

// Unlike log-in, the body decides before the status: a created account succeeds even with 400.
// Otherwise the texts under the recognised keys are joined by line breaks, so ["a", "b"] beside an
// empty DuplicateEmail list gives "a\nb". Unrecognised keys, wrongly shaped values and a lost
// connection all give the fallback.
TEST(SignUpCall, OutcomeIsTheCreatedAccountOrTheDuplicateNameTexts) {
    // The space before the line break is part of the expected text.
    const std::string fallback = "Cannot sign up. \nPlease, try again later";
    const std::vector<AnswerCase> cases = {
        {"one DuplicateUserName text",
         withStatus(400, R"({"DuplicateUserName": ["User name 'anna' is already taken."]})"),
         "User name 'anna' is already taken."},
        {"two texts", withStatus(400, R"({"DuplicateUserName": ["a", "b"], "DuplicateEmail": []})"), "a\nb"},
        {"the password refused",
         withStatus(400, R"({"InvalidPassword": ["A password has at least 8 characters."]})"),
         "A password has at least 8 characters."},
        {"the user name refused",
         withStatus(400, R"({"InvalidUserName": ["A user name is 1 to 100 characters."]})"),
         "A user name is 1 to 100 characters."},
        {"only other keys", withStatus(400, R"({"PasswordTooShort": ["Passwords must be longer."]})"),
         fallback},
        {"values not lists", withStatus(400, R"({"DuplicateUserName": "taken", "n": 1})"), fallback},
        {"list of numbers", withStatus(400, R"({"DuplicateUserName": [1, 2]})"), fallback},
        {"nested object", withStatus(400, R"({"DuplicateUserName": {"a": ["b"]}})"), fallback},
        {"empty object", withStatus(400, "{}"), fallback},
        {"not JSON", StubAnswer::text("Bad Request", 400), fallback},
        {"network down", std::nullopt, fallback},
        {"created", withStatus(200, aCreatedAccount), std::nullopt},
        {"created, whatever the status", withStatus(400, aCreatedAccount), std::nullopt},
    };
    checkMessages<DBSignUpResponse>(
        cases,
        [](const std::string& base, auto done) {
            createAccount(client(), address(base), signUpForm(), done);
        },
        [](const DBSignUpResponse& account) { EXPECT_EQ(account.id, "u-1"); });
}

// GoogleTest builds a new fixture for each test, so the server starts with no queued answers and
// no counted requests.
class ProfileEditTest : public ::testing::Test {
protected:
    StubHttpServer server;

    // Fills all ten fields that the request test looks for in the body; a field added to the user
    // belongs here and in that list.
    static DBUser everyField() {
        DBUser user;
        user.name = "Анна";
        user.surname = "Petrova";
        user.birthDate = "1990-05-01T00:00:00";
        user.favoriteTags = std::vector<std::string>{"arts", "coffee"};
        user.places = {serverPlace()};
        auto route = std::make_shared<DBRoute>();
        route->route = {serverPlace(), tagStop("sights")};
        route->rating = 9.0;
        user.routes = {route};
        user.userName = "anna";
        user.email = "anna@example.org";
        user.token = "tok-123.abc";
        user.sex = "female";
        return user;
    }

    // Waits for the completion, so the references captured by the lambda outlive the call. If no
    // completion comes, a default outcome is returned and the status checks decide.
    CallOutcome<std::shared_ptr<DBUser>> edit(const DBUser& user) {
        return awaitCompletion<CallOutcome<std::shared_ptr<DBUser>>>(
                   [&](auto done) { sendProfileEdit(client(), address(server.baseURL()), user, done); })
            .value_or(CallOutcome<std::shared_ptr<DBUser>>{});
    }
};

TEST_F(ProfileEditTest, SendsTheWholeUserWithItsToken) {
    const DBUser user = everyField();
    // The server echoes the same user, which also shows that toJson() output can be decoded again.
    server.enqueue(withStatus(200, user.toJson().dump()));
    const auto outcome = edit(user);
    ASSERT_EQ(outcome.status, CallStatus::succeeded) << outcome.description;
    EXPECT_EQ((*outcome.value)->surname, "Petrova");

    const auto arrived = onlyRequest(server);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->method, "POST");
    EXPECT_EQ(arrived->target, "/api/profile/edit");
    EXPECT_TRUE(arrived->hasHeaderSpelled("Content-Type"));
    EXPECT_EQ(arrived->headerCount("Content-Type"), 1u);
    EXPECT_EQ(arrived->header("Authorization"), "Bearer tok-123.abc");
    const json body = bodyJson(*arrived);
    ASSERT_TRUE(body.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    // The count together with the loop below proves that the body has these ten keys and no
    // others.
    EXPECT_EQ(keys.size(), 10u);
    for (const char* key : {"name", "surname", "birthDate", "favoriteTags", "places", "routes", "userName",
                            "email", "token", "sex"}) {
        EXPECT_TRUE(body.contains(key)) << key;
    }
    EXPECT_EQ(body["token"], "tok-123.abc");
    EXPECT_EQ(body["places"][0]["trueID"], "place-17");
    // Index 1 is the tagStop of everyField(), which is encoded as a category rather than a place.
    EXPECT_EQ(body["routes"][0]["route"][1]["type"], "category");
    EXPECT_EQ(body["routes"][0]["rating"], 9.0);
}

// Two of the answers contain the token themselves, so a description that quoted the server's body
// would be caught. A 200 that is not a user is undecodable, while an error status or a dropped
// connection is failed.
TEST_F(ProfileEditTest, FailuresNeverQuoteTheToken) {
    struct Case {
        const char* name;
        // Each row needs an answer here, because the loop dereferences it without a check.
        std::optional<StubAnswer> answer;
        CallStatus status;
    };
    const std::vector<Case> cases = {
        {"answer not a user", withStatus(200, R"({"token": "tok-123.abc"})"), CallStatus::undecodable},
        {"not JSON", StubAnswer::text("tok-123.abc", 500), CallStatus::failed},
        {"dropped", StubAnswer::dropped(), CallStatus::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one server, so each call has to use up its own answer before the next is
        // queued.
        server.enqueue(*c.answer);
        const auto outcome = edit(everyField());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_FALSE(outcome.description.empty());
        // Searching for the start of the token also catches a shortened quote of it.
        EXPECT_EQ(outcome.description.find("tok-123"), std::string::npos) << outcome.description;
    }
}

TEST_F(ProfileEditTest, NothingIsSentWithoutTokenOrWhenTheUserCannotBeEncoded) {
    DBUser noToken = everyField();
    noToken.token.reset();
    DBUser notUtf8 = everyField();
    // The byte C3 opens a two-byte UTF-8 sequence that never ends, and nlohmann's dump() by
    // default throws on such text.
    notUtf8.surname = "Pe\xc3";
    EXPECT_EQ(edit(noToken).status, CallStatus::notSignedIn);
    const auto encoding = edit(notUtf8);
    EXPECT_EQ(encoding.status, CallStatus::encodingFailed);
    EXPECT_EQ(encoding.description.find("tok-123"), std::string::npos);
    // Checked after both calls, so it covers the missing token and the failed encoding alike.
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
