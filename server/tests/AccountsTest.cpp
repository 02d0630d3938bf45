/*
 * Tests sign-up, log-in, profiles and the request log against a real server started inside each
 * test. Most calls go through the app's own client functions, so the tests see the texts a user
 * would see; raw requests are used where the status code, the error key or the client's address
 * matters. Each test starts its own server and creates the accounts it needs. Limits that depend
 * on time are tested by moving the server's clock forward instead of waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <QUrl>

#include "AccountCallsSupport.h"
#include "RawHttp.h"
#include "ServerFixture.h"
#include "api/CallOutcome.h"
#include "api/CallSupport.h"
#include "model/DBUser.h"
#include "platform/net/HttpClient.h"

using namespace peregra;
using namespace peregra::test;

namespace {

// The TEST_P tests below belong to these suites and get their storage from database(), which they
// pass to the server.
PEREGRA_ON_EACH_BACKEND(SignUp);
PEREGRA_ON_EACH_BACKEND(LogIn);
PEREGRA_ON_EACH_BACKEND(Profile);
PEREGRA_ON_EACH_BACKEND(ProfileEdit);

TEST_P(SignUp, CreatesAnAccountOnceWhateverTheCaseOfTheName) {
    RunningServer server(database());
    auto created = signUp(server.baseURL(), "Anna", "correct horse", "anna@example.org");
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(created.value()->userName, "Anna");
    EXPECT_FALSE(created.value()->id.empty());

    // Each attempt uses another password, so the log-ins afterwards can show whether a duplicate
    // overwrote the account.
    for (const char* again : {"Anna", "anna", "ANNA"}) {
        SCOPED_TRACE(again);
        auto duplicate = signUp(server.baseURL(), again, "another password");
        ASSERT_FALSE(duplicate.ok());
        // The message quotes the name as it was typed this time, not as it was first registered.
        EXPECT_EQ(duplicate.error(), std::string("User name '") + again + "' is already taken.");
    }
    // The first password still opens the account; the duplicates changed nothing.
    EXPECT_TRUE(logIn(server.baseURL(), "anna", "correct horse").ok());
    EXPECT_FALSE(logIn(server.baseURL(), "anna", "another password").ok());
}

TEST_P(SignUp, RefusesFormsTheServerCannotKeep) {
    RunningServer server(database());
    struct Case {
        const char* name;
        std::string userName;
        std::string password;
        // The name is checked for its shape and for its characters, and each has a text of its
        // own.
        std::string reason;  // what the sign-up alert shows
    };
    const std::string badName = "A user name is 1 to 100 characters without surrounding blanks.";
    const std::string controlInName =
        "A user name may not hold control or format characters (such as a line break or a zero-width space).";
    const std::string badPassword = "A password is 8 characters to 1024 bytes long.";
    // Each form breaks a single rule, so just one reason can be the right one. The overlong
    // password has 2000 bytes against a limit of 1024.
    const std::vector<Case> cases = {
        {"empty name", "", "password", badName},
        {"blank around the name", " anna", "password", badName},
        {"control character", "an\nna", "password", controlInName},
        {"empty password", "anna", "", badPassword},
        {"overlong password", "anna", std::string(2000, 'x'), badPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = signUp(server.baseURL(), c.userName, c.password);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), c.reason);
    }
    // None of the refused forms left an account behind; in particular " anna" was not trimmed and
    // stored as "anna".
    EXPECT_FALSE(logIn(server.baseURL(), "anna", "password").ok());
}

TEST_P(LogIn, AnswersATokenOfTwoHoursOrTheLoginFailureText) {
    RunningServer server(database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());

    auto login = logIn(server.baseURL(), "ANNA", "correct horse");
    ASSERT_TRUE(login.ok()) << login.error();
    // In seconds: two hours are 7200.
    EXPECT_EQ(login.value()->expires_in, 7200);
    EXPECT_EQ(login.value()->auth_token.size(), 43u);
    // A second log-in gets a token of its own rather than the first one again.
    EXPECT_NE(logIn(server.baseURL(), "anna", "correct horse").value()->auth_token,
              login.value()->auth_token);

    // A wrong password, an unknown name and an empty password must all give the same text, so the
    // answer does not reveal which names have accounts.
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"anna", "wrong horse"}, {"nobody", "correct horse"}, {"anna", ""}}) {
        SCOPED_TRACE(name + "/" + password);
        auto failed = logIn(server.baseURL(), name, password);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), "Wrong user name or password.");
    }
}

TEST_P(LogIn, IsRefusedForAMinuteAfterTenFailuresForOneName) {
    RunningServer server(database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());
    ASSERT_TRUE(signUp(server.baseURL(), "boris", "correct horse").ok());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(logIn(server.baseURL(), "anna", "guess").ok());

    // The right password, with the name in another case: the failures are counted for the account
    // name whatever its case, and once the limit is reached even a correct log-in is turned away.
    auto refused = logIn(server.baseURL(), "Anna", "correct horse");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Too many failed log-ins. Please, try again in a minute.");
    // Names without an account are counted alike, so the answer does not tell them apart.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(logIn(server.baseURL(), "nobody", "guess").ok());
    // The eleventh attempt for a name without an account gets exactly the text that the existing
    // account got.
    EXPECT_EQ(logIn(server.baseURL(), "nobody", "guess").error(), refused.error());
    // Another name is not slowed.
    EXPECT_TRUE(logIn(server.baseURL(), "boris", "correct horse").ok());

    // One second more than the minute, on the server's clock.
    server.advance(61);
    EXPECT_TRUE(logIn(server.baseURL(), "anna", "correct horse").ok());
}

TEST_P(Profile, NeedsAValidUnexpiredToken) {
    RunningServer server(database());
    auto user = signedInUser(server.baseURL(), "anna");
    ASSERT_TRUE(user);

    auto profile = profileOf(server.baseURL(), *user->token);
    ASSERT_TRUE(profile.ok()) << profile.error();
    EXPECT_EQ(profile.value()->userName, "anna");
    EXPECT_TRUE(profile.value()->places.empty());
    EXPECT_TRUE(profile.value()->routes.empty());
    EXPECT_FALSE(profile.value()->name) << "an empty first name is no name";

    // An empty token, one of the wrong form, a valid one with a character too many, and one of the
    // right length with the wrong content.
    for (const std::string& token : {std::string(), std::string("not-a-token"), *user->token + "x",
                                     std::string(user->token->size(), 'A')}) {
        SCOPED_TRACE(token);
        auto refused = profileOf(server.baseURL(), token);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), authorizationProblemsMessage);
    }
    // Sent without any token and read raw, because the app's call replaces the server's status and
    // text with its own message.
    auto raw = exchange("GET", server.baseURL() + "/api/profile/home");
    EXPECT_EQ(raw.statusCode, 401);
    EXPECT_EQ(errorTexts(raw.body), std::vector<std::string>{"A valid bearer token is required."});

    // Tests the exact limit: after 7199 seconds the token still works, and one second later, at
    // 7200, it has expired.
    server.advance(7199);
    EXPECT_TRUE(profileOf(server.baseURL(), *user->token).ok());
    server.advance(1);
    EXPECT_EQ(profileOf(server.baseURL(), *user->token).error(), authorizationProblemsMessage);
}

TEST_P(ProfileEdit, ChangesOnlyTheTokensOwnProfile) {
    RunningServer server(database());
    auto anna = signedInUser(server.baseURL(), "anna");
    auto boris = signedInUser(server.baseURL(), "boris");
    ASSERT_TRUE(anna && boris);

    // Boris sends a record that names Anna: his own profile changes, hers does not, and the
    // account name stays his.
    boris->userName = "anna";
    boris->name = "Борис";
    boris->birthDate = "1990-04-01T00:00:00";
    // The record goes out with Boris's token and Anna's name, so the answer shows which of the two
    // decides whose profile is changed.
    auto outcome = awaitCompletion<CallOutcome<std::shared_ptr<DBUser>>>([&](auto done) {
        sendProfileEdit(platform::net::HttpClient::shared(), callSupport::serverAddress(server.baseURL()),
                        *boris, done);
    });
    ASSERT_TRUE(outcome && outcome->succeeded()) << (outcome ? outcome->description : "");
    EXPECT_EQ((*outcome->value)->userName, "boris");
    EXPECT_EQ((*outcome->value)->name, "Борис");
    EXPECT_FALSE((*outcome->value)->token) << "the answer carries no token";

    // Read back with a new request, to show that the change was stored and not merely echoed in
    // the answer.
    EXPECT_EQ(profileOf(server.baseURL(), *boris->token).value()->birthDate, "1990-04-01T00:00:00");
    const auto annas = profileOf(server.baseURL(), *anna->token).value();
    EXPECT_EQ(annas->userName, "anna");
    EXPECT_FALSE(annas->name);

    // A copy, so that Boris's own record keeps its valid token.
    auto stranger = DBUser(*boris);
    stranger.token = "not-a-token";
    auto refused = awaitCompletion<CallOutcome<std::shared_ptr<DBUser>>>([&](auto done) {
        sendProfileEdit(platform::net::HttpClient::shared(), callSupport::serverAddress(server.baseURL()),
                        stranger, done);
    });
    ASSERT_TRUE(refused);
    // The app's call gives a refused edit this status, the same value it has for an answer it
    // cannot decode.
    EXPECT_EQ(refused->status, CallStatus::undecodable);
}

// Makes five requests (sign-up, log-in, profile, directions and a refused title search) and
// expects five lines. Three of them carry something that must not be logged: the password, the
// token and the directions key, which travels in the query string.
TEST(RequestLog, HasOneLinePerRequestAndNoSecret) {
    RunningServer server;
    const std::string password = "secret-password-123";
    ASSERT_TRUE(signUp(server.baseURL(), "anna", password).ok());
    auto login = logIn(server.baseURL(), "anna", password);
    ASSERT_TRUE(login.ok());
    ASSERT_TRUE(profileOf(server.baseURL(), login.value()->auth_token).ok());
    exchange("GET", server.baseURL() + "/maps/api/directions/json?origin=1,2&destination=3,4&key=" +
                        RunningServer::directionsKey);
    exchange("GET", server.baseURL() + "/api/places/title/a%0Ab");  // refused: a control character

    const auto log = server.logText();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
    EXPECT_NE(log.find("POST /api/auth/login 200"), std::string::npos) << log;
    // The path is logged in its encoded form. A decoded %0A would break the entry into two lines
    // and upset the count above.
    EXPECT_NE(log.find("GET /api/places/title/a%0Ab 400"), std::string::npos) << log;
    for (const std::string& secret :
         {password, login.value()->auth_token, std::string(RunningServer::directionsKey)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log";
    }
}

}  // namespace

namespace {

// A sign-up sent as the app sends it; the raw answer, to read the refusal's reason.
platform::net::HttpResponse rawSignUp(const std::string& base, const std::string& userName,
                                      const std::string& password) {
    // Sets no email, and does not go through the app's sign-up call, which would give the caller a
    // message but not the status or the key of the error.
    DBSignUpRequest form;
    form.userName = userName;
    form.password = password;
    return exchange("POST", base + "/api/accounts", form.toJson().dump(),
                    {{"Content-Type", "application/json"}});
}

TEST_P(SignUp, TakesLookAlikeSpellingsOfANameForOneAccount) {
    RunningServer server(database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());
    ASSERT_TRUE(signUp(server.baseURL(), "Ren\u00e9e", "correct horse").ok());
    // In turn: full-width small letters, full-width capitals, an "e" followed by a combining
    // accent, and a capital with the accent built in. The first two must match "anna" and the
    // others "Renée", so names are compared after both width and accents have been brought to one
    // form and case has been ignored.
    for (const char* again :
         {"\uff41\uff4e\uff4e\uff41", "\uff21\uff2e\uff2e\uff21", "Rene\u0301e", "REN\u00c9E"}) {
        SCOPED_TRACE(again);
        auto duplicate = signUp(server.baseURL(), again, "another password");
        ASSERT_FALSE(duplicate.ok());
        EXPECT_EQ(duplicate.error(), std::string("User name '") + again + "' is already taken.");
    }
    // Any spelling of the name opens the one account; a name with a hidden character is another.
    EXPECT_TRUE(logIn(server.baseURL(), "\uff21\uff2e\uff2e\uff21", "correct horse").ok());
    // Combines two differences from the registered name, a small first letter and a separate
    // accent.
    EXPECT_TRUE(logIn(server.baseURL(), "rene\u0301e", "correct horse").ok());
    EXPECT_FALSE(logIn(server.baseURL(), "an\u200bna", "correct horse").ok());
}

TEST_P(SignUp, RefusesNamesWithControlOrFormatCharactersSayingWhy) {
    RunningServer server(database());
    const std::string hidden =
        "A user name may not hold control or format characters (such as a line break or a zero-width space).";
    const std::string shape = "A user name is 1 to 100 characters without surrounding blanks.";
    // Characters that cannot be seen are refused wherever they stand in the name, even at its end.
    // Wide and no-break blanks count as surrounding blanks and get the other text. The last name
    // has 101 characters, one over the limit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"an\u200bna", hidden},  // zero-width space
        {"anna\u200e", hidden},  // left-to-right mark
        {"an\u00adna", hidden},  // soft hyphen
        {"\ufeffanna", hidden},  // byte order mark
        {"an\u2028na", hidden},  // line separator
        {"an\tna", hidden},      // a control character
        {"anna\u00a0", shape},   // a no-break space at the end
        {"\u3000anna", shape},   // an ideographic space in front
        {std::string(101, 'a'), shape},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const auto answer = rawSignUp(server.baseURL(), name, "correct horse");
        EXPECT_EQ(answer.statusCode, 400);
        // Comparing the whole list also makes sure that there is one reason and not several.
        EXPECT_EQ(errorTexts(answer.body, "InvalidUserName"), std::vector<std::string>{reason})
            << answer.body;
    }
    EXPECT_EQ(rawSignUp(server.baseURL(), "Anna Maria", "correct horse").statusCode, 201)
        << "a blank inside a name is fine";
}

TEST_P(SignUp, RefusesPasswordsUnderEightCharactersOrEqualToTheName) {
    RunningServer server(database());
    const std::string tooShort = "A password is 8 characters to 1024 bytes long.";
    struct Case {
        std::string userName;
        std::string password;
        std::string reason;  // empty: accepted
    };
    // The lengths sit right at the limit: seven characters are refused and eight accepted, in
    // Latin and in Cyrillic letters. "annabelle" is long enough, so only its likeness to the name
    // can refuse it, and the difference in case does not help.
    const std::vector<Case> cases = {
        {"one", "1", tooShort},
        {"three", "abc", tooShort},
        {"seven", "seven77", tooShort},
        // Seven characters in thirteen bytes: characters count, not bytes.
        {"cyrillic7", "\u043f\u0430\u0440\u043e\u043b\u044c1", tooShort},
        {"Annabelle", "annabelle", "A password may not be the user name."},
        {"eight", "eight888", ""},
        {"cyrillic8", "\u043f\u0430\u0440\u043e\u043b\u044c12", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userName);
        const auto answer = rawSignUp(server.baseURL(), c.userName, c.password);
        if (c.reason.empty()) {
            EXPECT_EQ(answer.statusCode, 201) << answer.body;
            // The accepted password must also open the account, which shows that it was stored as
            // it was sent.
            EXPECT_TRUE(logIn(server.baseURL(), c.userName, c.password).ok());
        } else {
            EXPECT_EQ(answer.statusCode, 400);
            EXPECT_EQ(errorTexts(answer.body, "InvalidPassword"), std::vector<std::string>{c.reason})
                << answer.body;
            EXPECT_FALSE(logIn(server.baseURL(), c.userName, c.password).ok()) << "no account was made";
        }
    }
}

TEST_P(LogIn, ChecksAtMostTenGuessesForANameFromOneAddressHoweverTheyArrive) {
    RunningServer server(database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());
    // Thirty wrong guesses sent together from one address, then more one by one.
    std::vector<int> statuses(30);
    std::vector<std::thread> guesses;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value, as the loop goes on changing it. Each thread writes just
        // its own element, so no lock is needed, and the results are read after all threads have
        // been joined.
        guesses.emplace_back([&, i] {
            statuses[i] = logInFrom(server.port(), "127.0.5.1", "anna", "guess " + std::to_string(i));
        });
    }
    for (auto& guess : guesses) guess.join();
    // 401 means that the password was checked and found wrong, 429 that the attempt was turned
    // away unchecked.
    const auto checked = std::count(statuses.begin(), statuses.end(), 401);
    // An upper limit, because fewer may be checked while the guesses arrive together. The guesses
    // sent one by one afterwards use up the rest: if 8 were checked here, 2 more follow, and the
    // total must be exactly 10.
    EXPECT_LE(checked, 10);
    // Every one of the thirty got one of the two answers; none failed in another way.
    EXPECT_EQ(checked + std::count(statuses.begin(), statuses.end(), 429), 30);
    auto checkedInAll = checked;
    for (int i = 0; i < 20; ++i)
        checkedInAll += logInFrom(server.port(), "127.0.5.1", "anna", "guess") == 401 ? 1 : 0;
    EXPECT_EQ(checkedInAll, 10);

    // The right password is not checked from that address either, but the user's own address is
    // not locked out.
    EXPECT_EQ(logInFrom(server.port(), "127.0.5.1", "anna", "correct horse"), 429);
    // The same name and password from another address, so the ten failures are held against the
    // pair of name and address.
    EXPECT_EQ(logInFrom(server.port(), "127.0.5.2", "anna", "correct horse"), 200);
}

TEST_P(LogIn, AllowsAHundredFailuresForANameFromAllAddressesWithinAMinute) {
    RunningServer server(database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());
    ASSERT_TRUE(signUp(server.baseURL(), "boris", "correct horse").ok());
    int checked = 0;
    // Eleven addresses with ten guesses each make 110 attempts, and no address goes beyond its own
    // limit of ten. Only 100 are checked, so a second limit must hold for the name over all
    // addresses together.
    for (int address = 1; address <= 11; ++address) {
        for (int guess = 0; guess < 10; ++guess) {
            checked += logInFrom(server.port(), "127.0.6." + std::to_string(address), "anna", "guess") == 401
                           ? 1
                           : 0;
        }
    }
    EXPECT_EQ(checked, 100);
    // An address that has not guessed at all is refused for this name even with the right
    // password. The next line logs another name in from the same address, so it is the name that
    // is held back.
    EXPECT_EQ(logInFrom(server.port(), "127.0.6.100", "anna", "correct horse"), 429);
    EXPECT_EQ(logInFrom(server.port(), "127.0.6.100", "boris", "correct horse"), 200);
    server.advance(61);
    EXPECT_EQ(logInFrom(server.port(), "127.0.6.100", "anna", "correct horse"), 200);
}

TEST_P(LogIn, CountsTheClientsOfATrustedProxyApart) {
    server::ConnectionLimits limits;
    // The address that the test connects from below, so the server takes the client's address from
    // the header it sends.
    limits.trustedProxies = {"127.0.7.1"};
    RunningServer server(RunningServer::listenOptions(limits, 1), database());
    ASSERT_TRUE(signUp(server.baseURL(), "anna", "correct horse").ok());
    // The text is put into the raw request as it stands, so the header has to bring its own line
    // ending.
    const auto from = [](const std::string& client) { return "X-Forwarded-For: " + client + "\r\n"; };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(logInFrom(server.port(), "127.0.7.1", "anna", "guess", from("203.0.113.1")), 401);
    // Both log-ins arrive from the proxy's address and differ only in the forwarded client. The
    // first client has used up its ten failures, while the second has none and gets in.
    EXPECT_EQ(logInFrom(server.port(), "127.0.7.1", "anna", "correct horse", from("203.0.113.1")), 429);
    EXPECT_EQ(logInFrom(server.port(), "127.0.7.1", "anna", "correct horse", from("203.0.113.2")), 200);
}

}  // namespace
