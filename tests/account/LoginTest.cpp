// The log-in screen as the application's first screen: the automatic log-in from the stored
// token, the form, its failures, the sign-up that ends in a log-in, and the log-out.
#include "AccountTestEnvironment.h"

#include "account/SignUpViewController.h"
#include "model/DBUser.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

using LoginTest = AccountTest;

// Body of a successful log-in as the stub server sends it. Only the token varies, and the tests
// look for that same token later in the Authorization header of the profile request, in the user
// object and in the token store.
std::string loginAnswer(const std::string& token) {
    return nlohmann::json{{"id", "42"}, {"auth_token", token}, {"expires_in", 7200}}.dump();
}

// The screens start with a token already stored, so the profile request has to be the first and
// only one. A count of 1 shows that no log-in call was made on the way.
TEST_F(LoginTest, AStoredTokenFetchesTheProfileWithoutInputAndHandsTheUserOn) {
    // Created before signIn() so that what is logged during the automatic log-in is there to be
    // searched at the end.
    DiagnosticLines lines;
    signIn("stored-token-Ω", profileJson("ann", nlohmann::json::array({place("1", "Gorky Park")})));
    ASSERT_EQ(server.requestCount(), 1U);
    const StubRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/profile/home");
    // The Ω shows that a character outside ASCII reaches the header with its bytes unchanged.
    EXPECT_EQ(request.header("Authorization"), "Bearer stored-token-Ω");

    ProfileViewController* shown = profile();
    ASSERT_TRUE(shown->user());
    EXPECT_EQ(shown->user(), login->user) << "the same user, not a copy";
    EXPECT_EQ(shown->user()->token, "stored-token-Ω");
    EXPECT_EQ(shown->user()->userName, "ann");
    ASSERT_EQ(shown->user()->places.size(), 1U);
    EXPECT_FALSE(login->activityIndicator->isAnimating());
    // Searches for the plain ASCII part of the token, so a logged token is found however its last
    // character was written.
    for (const std::string& line : lines.lines())
        EXPECT_EQ(line.find("stored-token"), std::string::npos) << line;
}

TEST_F(LoginTest, ARejectedStoredTokenIsKeptAndTheFormStaysUsable) {
    storeToken("expired");
    // The 401 has to be in place before start(), because the stored token makes the screen send
    // the profile request without any input.
    server.answerTarget("/api/profile/home", StubAnswer::json("{\"title\":\"Unauthorized\"}", 401));
    start();
    ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
    ui::AlertController* alert = alertOf(*login);
    EXPECT_EQ(alert->alertTitle(), "Login error");
    EXPECT_EQ(alert->message(), "Authorization problems.\nPlease, try again later.");
    ASSERT_EQ(alert->actions().size(), 1U);
    EXPECT_EQ(alert->actions()[0].title, "Ok");
    closeAlert(*login);
    // The refusal leaves the token in the store, so a later start has it to try again.
    EXPECT_EQ(storedToken(), "expired");
    EXPECT_EQ(tabs(), nullptr);
    EXPECT_TRUE(login->loginField->isEnabled());
    EXPECT_TRUE(login->passwordField->isEnabled());
    // Nothing was typed in this test, yet the button is enabled: after a failure the form is
    // switched back on without going by what the fields hold. On a fresh start without a token,
    // empty fields leave the button disabled.
    EXPECT_TRUE(login->loginButton->isEnabled());
    EXPECT_FALSE(login->activityIndicator->isAnimating());
}

TEST_F(LoginTest, WithoutATokenTheButtonFollowsTheTwoFieldsAsEditingEnds) {
    start();
    // Runs pending events first, so that a request sent by mistake would already be counted when
    // zero is expected.
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0U);
    EXPECT_FALSE(login->loginButton->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginButton->alpha(), 0.5);
    EXPECT_TRUE(login->accountValidationLabel->isHidden());
    EXPECT_TRUE(login->passwordField->isSecureTextEntry());
    EXPECT_EQ(login->loginField->textContentType(), "");

    struct Case {
        const char* name;
        const char* password;
        bool enabled;
    };
    // The enabled case comes third and an empty one follows it, so the button is seen going from
    // disabled to enabled and back again.
    for (const Case& c : {Case{"ann", "", false}, Case{"", "secret", false}, Case{"ann", "secret", true},
                          Case{"", "", false}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        login->loginField->setText(c.name);
        login->passwordField->setText(c.password);
        // The texts are set from code, and the button is expected to follow when editing ends, so
        // the field has to take the focus before it can give it up. The name field is not focused
        // here: the end of editing in the password field must take both texts into account.
        login->passwordField->becomeFirstResponder();
        login->passwordField->resignFirstResponder();  // editing ends
        EXPECT_EQ(login->loginButton->isEnabled(), c.enabled);
        EXPECT_DOUBLE_EQ(login->loginButton->alpha(), c.enabled ? 1.0 : 0.5);
    }
}

TEST_F(LoginTest, ALogInStoresTheTokenBeforeTheProfileIsAskedFor) {
    start();
    server.answerTarget("/api/auth/login", StubAnswer::json(loginAnswer("fresh-token")));
    server.answerTarget("/api/profile/home", StubAnswer::json(profileJson("bob")));
    // Holding back the profile answer opens a window between the two calls. The second request has
    // then arrived while the main screens cannot open yet, which is when the token store is looked
    // at.
    server.hold("/api/profile/home");
    // The trailing blank here and the one inside the password must reach the server as typed; the
    // body compared below would show any trimming.
    type(*login->loginField, "bob ");
    type(*login->passwordField, "pa ss");
    login->passwordField->resignFirstResponder();  // editing ends
    ASSERT_TRUE(login->loginButton->isEnabled());
    QTest::mouseClick(login->loginButton->qButton(), Qt::LeftButton);
    // Checked right after the click, before the test waits for an answer, so the form must lock
    // itself while it handles the press.
    EXPECT_FALSE(login->loginField->isEnabled()) << "the form is busy";
    EXPECT_TRUE(login->activityIndicator->isAnimating());

    // Two requests are the log-in and the profile call that follows it.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }));
    // The profile request is in; its answer is not: the token is stored already.
    EXPECT_EQ(storedToken(), "fresh-token");
    EXPECT_EQ(tabs(), nullptr);
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].target, "/api/auth/login");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"userName", "bob "}, {"password", "pa ss"}}));
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer fresh-token");
    // Lets the held profile answer go; the main screens open only after it, so the wait below
    // depends on this call.
    server.release();
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; }));
    EXPECT_EQ(profile()->user()->token, "fresh-token");
    // Covered by the main screens, the form lets go of what was typed.
    EXPECT_EQ(login->loginField->text(), "");
    EXPECT_EQ(login->passwordField->text(), "");
}

TEST_F(LoginTest, AFailedLogInShowsTheServersMessageAndRestoresTheForm) {
    start();
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"login failure":["Invalid username","or password"]})", 400));
    type(*login->loginField, "ann");
    type(*login->passwordField, "wrong");
    // Calls the press handler itself, so the test does not depend on whether the button is enabled
    // yet. The test above ends editing first and then clicks.
    login->loginButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
    EXPECT_EQ(alertOf(*login)->alertTitle(), "Login error");
    // The entries of the "login failure" list are joined with a line break: two entries give a
    // message of two lines.
    EXPECT_EQ(alertOf(*login)->message(), "Invalid username\nor password");
    closeAlert(*login);
    EXPECT_TRUE(login->loginButton->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginButton->alpha(), 1.0);
    // A failed log-in keeps the typed name for another try, whereas a successful one empties the
    // fields.
    EXPECT_EQ(login->loginField->text(), "ann");
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(LoginTest, ReturnMovesToThePasswordAndThereLogsInOnceBothFieldsAreFilled) {
    start();
    // The log-in is refused in every round that sends it, so the form stays on screen and the loop
    // can go on with the same fields.
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"login failure":["Invalid username","or password"]})", 400));
    struct Case {
        const char* name;
        const char* password;
        bool sent;
    };
    // Requests expected so far. It stays 0 through the two incomplete rounds, then becomes 1 and
    // 2.
    std::size_t sent = 0;
    for (const Case& c : {Case{"", "secret", false}, Case{"ann", "", false}, Case{"ann", "secret", true},
                          Case{"bob", "other", true}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        type(*login->loginField, c.name);
        QTest::keyClick(login->loginField->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(login->passwordField->isFirstResponder()) << "Return moves along the chain";
        // In the second round the password field still holds "secret" from the first, so both
        // fields are filled at this point. The request must be held back because Return was
        // pressed in the name field, not because a text is missing.
        drainEvents();
        EXPECT_EQ(server.requestCount(), sent) << "only the last field's Return logs in";
        type(*login->passwordField, c.password);
        QTest::keyClick(login->passwordField->lineEdit(), Qt::Key_Return);
        // Return in the last field gives up the focus whether or not a log-in follows.
        EXPECT_EQ(ui::TextField::currentFirstResponder(), nullptr);
        if (!c.sent) {
            drainEvents();
            EXPECT_EQ(server.requestCount(), sent);
            EXPECT_FALSE(login->loginButton->isEnabled());
            continue;
        }
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
        EXPECT_EQ(nlohmann::json::parse(server.requests().back().body),
                  (nlohmann::json{{"userName", c.name}, {"password", c.password}}));
        // An alert left open would satisfy the next round's wait at once, before its own answer
        // had come.
        closeAlert(*login);
    }
    EXPECT_EQ(server.requestCount(), 2U);
}

TEST_F(LoginTest, LogOutRemovesTheTokenAndTheNextStartShowsTheEmptyForm) {
    signIn("token-to-forget", profileJson("ann"));
    profile()->logoutButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return tabs() == nullptr; }));
    drainEvents();
    EXPECT_TRUE(login->view()->isVisible());
    EXPECT_EQ(login->loginField->text(), "");
    EXPECT_EQ(login->passwordField->text(), "");
    EXPECT_FALSE(login->loginButton->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginButton->alpha(), 0.5);
    EXPECT_EQ(storedToken(), std::nullopt);

    stop();
    // The count already includes what signIn() sent, so the second start is measured against this
    // value and not against zero.
    const std::size_t before = server.requestCount();
    start();
    drainEvents();
    EXPECT_EQ(server.requestCount(), before) << "nothing is fetched without a token";
    EXPECT_EQ(tabs(), nullptr);
    EXPECT_FALSE(login->loginButton->isEnabled());
}

// Opens the sign-up form from the log-in screen.
SignUpViewController* openSignUp(LoginViewController& login) {
    QTest::mouseClick(login.signUpButton->qButton(), Qt::LeftButton);
    // The form is presented inside a navigation stack, so it is reached as the stack's root. If
    // nothing was presented, the cast of a null pointer gives null again, and the callers check
    // the result.
    auto* stack = dynamic_cast<ui::NavigationController*>(login.presentedViewController());
    return stack != nullptr ? dynamic_cast<SignUpViewController*>(stack->rootViewController()) : nullptr;
}

// One press leads to three requests in a fixed order: the account is created, the log-in screen
// logs in with the same name and password, and the token from that answer fetches the profile.
TEST_F(LoginTest, ASignUpUnwindsToTheLogInWhichLogsTheNewUserIn) {
    start();
    SignUpViewController* signUp = openSignUp(*login);
    ASSERT_NE(signUp, nullptr);
    ASSERT_TRUE(signUp->navigationItem().leftBarButtonItem());
    EXPECT_EQ(signUp->navigationItem().leftBarButtonItem()->title(), "Cancel");
    server.answerTarget("/api/accounts", StubAnswer::json(R"({"userName":"new one","id":"9",
        "phoneNumberConfirmed":false,"twoFactorEnabled":false,"lockoutEnd":null,"lockoutEnabled":true,
        "accessFailedCount":0})"));
    server.answerTarget("/api/auth/login", StubAnswer::json(loginAnswer("new-token")));
    server.answerTarget("/api/profile/home", StubAnswer::json(profileJson("new one")));
    type(*signUp->loginField, "new one");
    type(*signUp->passwordField, "s3cret-words");
    type(*signUp->confirmField, "s3cret-words");
    signUp->confirmField->resignFirstResponder();
    signUp->signUp();

    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].target, "/api/accounts");
    // Fields left blank are sent as empty strings and not left out. The confirmation is compared
    // on the form and does not appear in the body.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"userName", "new one"},
                                                                       {"password", "s3cret-words"},
                                                                       {"email", ""},
                                                                       {"name", ""},
                                                                       {"surname", ""}}));
    EXPECT_EQ(requests[1].target, "/api/auth/login");
    // The account answer carries no password, so the log-in has to take it from what was typed
    // into the sign-up form.
    EXPECT_EQ(nlohmann::json::parse(requests[1].body),
              (nlohmann::json{{"userName", "new one"}, {"password", "s3cret-words"}}));
    EXPECT_EQ(profile()->user()->token, "new-token");
}

TEST_F(LoginTest, ASignUpAnswerOfAnyOtherShapeShowsTheFallbackMessage) {
    start();
    // Each body misses the expected object with a list of texts under a known key in its own way:
    // a number instead of a list, a list of numbers, a list or a text at the top, an empty object,
    // and an unknown key.
    for (const char* body : {R"({"DuplicateUserName":5})", R"({"DuplicateUserName":[1,2]})", "[1,2]",
                             "\"text\"", "{}", R"({"Other":["taken"]})"}) {
        SCOPED_TRACE(body);
        SignUpViewController* signUp = openSignUp(*login);
        ASSERT_NE(signUp, nullptr);
        server.enqueue(StubAnswer::json(body, 400));
        // The texts must pass the form's own checks or no request would be sent: "pass word" has
        // nine characters, differs from the name and equals its confirmation.
        signUp->loginField->setText("ann");
        signUp->passwordField->setText("pass word");
        signUp->confirmField->setText("pass word");
        signUp->signUp();
        ASSERT_TRUE(waitUntil([&] { return alertOf(*signUp) != nullptr; }));
        EXPECT_EQ(alertOf(*signUp)->alertTitle(), "SignUp error");
        EXPECT_EQ(alertOf(*signUp)->message(), "Cannot sign up. \nPlease, try again later");
        closeAlert(*signUp);
        EXPECT_TRUE(signUp->registerButton->isEnabled());
        EXPECT_TRUE(signUp->loginField->isEnabled());
        EXPECT_EQ(signUp->loginField->text(), "ann");
        // Closes the form so that the next round can open a new one from the log-in screen.
        signUp->cancelPressed();
        drainEvents();
        EXPECT_EQ(login->presentedViewController(), nullptr);
    }
}

}  // namespace
}  // namespace peregra::test
