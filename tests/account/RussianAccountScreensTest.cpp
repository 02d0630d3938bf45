// The log-in and sign-up screens with the Russian catalogue installed, as a Russian system
// locale has them: every text of the form, its checks and its alerts in Russian, and what the
// server says in its own words kept as it came. Without the catalogue the other tests of this
// folder see the English texts.
#include "AccountTestEnvironment.h"

#include "account/SignUpViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "support/RussianCatalogue.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

// Runs the two account screens with the Russian catalogue in place, and SetUp() checks that it was
// loaded before a test looks at any text. The tests then start the screens, open the sign-up form
// through the log-in screen where they need it, and compare labels, buttons and alerts with the
// Russian wording. The alert and check tests walk through a table of cases, and the last test
// saves pictures instead of comparing texts.
class RussianAccountScreensTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so a missing catalogue is
        // reported once here and not as a row of English texts.
        ASSERT_TRUE(russian_.loaded());
    }
    // Gives null when no navigation stack is presented or its root is another screen; the tests
    // check this before they use the form.
    SignUpViewController* openSignUp() {
        QTest::mouseClick(login->signUpButton->qButton(), Qt::LeftButton);
        auto* stack = dynamic_cast<ui::NavigationController*>(login->presentedViewController());
        return stack != nullptr ? dynamic_cast<SignUpViewController*>(stack->rootViewController()) : nullptr;
    }

private:
    // A member of the fixture, so it is constructed before SetUp() runs and destroyed after
    // TearDown(). The screens a test starts live within that time.
    RussianCatalogue russian_;
};

TEST_F(RussianAccountScreensTest, TheLogInFormIsInRussian) {
    start();
    EXPECT_EQ(login->loginField->placeholder(), "Имя пользователя");
    EXPECT_EQ(login->passwordField->placeholder(), "Пароль");
    EXPECT_EQ(login->loginButton->title(), "Войти");
    EXPECT_EQ(login->signUpButton->title(), "Зарегистрироваться");
}

// The message has three sources: the app's text for a missing connection, its general text for a
// refusal that gives no reason, and the server's own lines, which are joined but not translated.
TEST_F(RussianAccountScreensTest, ALogInFailureIsInRussianAndTheServersOwnWordsStayAsTheyCame) {
    struct Case {
        const char* name;
        std::optional<StubAnswer> answer;  // none: the server cannot be reached
        const char* message;
    };
    for (const Case& c : {
             Case{"no answer", std::nullopt, "Проблемы с подключением к интернету"},
             Case{"refused without a reason", StubAnswer::json("{}", 500), "Общая ошибка"},
             Case{"refused with the server's words",
                  StubAnswer::json(R"({"login failure":["Invalid name","or password"]})", 400),
                  "Invalid name\nor password"},
         }) {
        SCOPED_TRACE(c.name);
        AppSettings& settings = settingsForStart();
        // The first round points the app at a closed port, so the connection itself fails. The
        // other rounds use the stub server and set its answer before the start.
        setRouteServer(settings, c.answer ? server.baseURL() : StubHttpServer::closedPortURL());
        if (c.answer) server.answerTarget("/api/auth/login", *c.answer);
        start();
        login->loginField->setText("anna");
        login->passwordField->setText("a-long-password");
        login->logIn();
        ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
        ui::AlertController* alert = alertOf(*login);
        EXPECT_EQ(alert->alertTitle(), "Ошибка входа");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1U);
        EXPECT_EQ(alert->actions()[0].title, "ОК");
        closeAlert(*login);
        // The settings are those for a start, so each round ends its screens and the next one
        // begins with its own server address.
        stop();
    }
}

TEST_F(RussianAccountScreensTest, TheSignUpFormAndItsChecksAreInRussian) {
    start();
    SignUpViewController* form = openSignUp();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->navigationItem().title(), "Регистрация");
    ASSERT_TRUE(form->navigationItem().leftBarButtonItem());
    EXPECT_EQ(form->navigationItem().leftBarButtonItem()->title(), "Отмена");
    EXPECT_EQ(form->loginField->placeholder(), "Имя пользователя");
    EXPECT_EQ(form->passwordField->placeholder(), "Пароль");
    EXPECT_EQ(form->confirmField->placeholder(), "Повторите пароль");
    EXPECT_EQ(form->emailField->placeholder(), "Эл. почта");
    EXPECT_EQ(form->registerButton->title(), "Зарегистрироваться");

    // The field and its label are given as pointers to members, so the table can name them without
    // a form and each row is applied to the one form opened above.
    struct Case {
        const char* name;
        std::string login, password, confirmation, email;
        ui::TextField* SignUpViewController::*field;
        ui::Label* SignUpViewController::*label;
        const char* message;
    };
    using S = SignUpViewController;
    // Each row gets past the checks that come before the one it is about. "anna-maria" has ten
    // characters, so the length is fine and only the equality with the name is left. The last row
    // leaves the confirmation empty, which does not matter because only the named field is
    // checked.
    for (const Case& c : {
             Case{"no name", "", "", "", "", &S::loginField, &S::loginValidationLabel, "Обязательное поле"},
             Case{"short password", "anna", "short", "", "", &S::passwordField, &S::passwordValidationLabel,
                  "Не меньше 8 символов"},
             Case{"password equal to the name", "anna-maria", "anna-maria", "", "", &S::passwordField,
                  &S::passwordValidationLabel, "Совпадает с именем пользователя"},
             Case{"no confirmation", "anna", "a-long-password", "", "", &S::confirmField,
                  &S::confirmValidationLabel, "Обязательное поле"},
             Case{"another confirmation", "anna", "a-long-password", "a-long-passworf", "", &S::confirmField,
                  &S::confirmValidationLabel, "Пароли не совпадают"},
             Case{"malformed e-mail", "anna", "a-long-password", "", "anna.example.org", &S::emailField,
                  &S::emailValidationLabel, "Введите правильный адрес эл. почты"},
         }) {
        SCOPED_TRACE(c.name);
        form->loginField->setText(c.login);
        form->passwordField->setText(c.password);
        form->confirmField->setText(c.confirmation);
        form->emailField->setText(c.email);
        // Checks a single field directly, without moving the focus. False means refused, and the
        // reason is in the field's label.
        EXPECT_FALSE(form->validateField(*(form->*c.field)));
        EXPECT_EQ((form->*c.label)->text(), c.message);
    }
}

// Russian runs longer than English: pictures of the two forms to look at for cut texts.
TEST_F(RussianAccountScreensTest, RenderShots) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    const auto shot = [&](const std::string& name) {
        EXPECT_TRUE(saveShot(ui::Application::shared()->window(), *directory, "account-ru-" + name));
    };
    start();
    shot("login");
    // The log-in itself succeeds and returns a token; the profile call after it is refused. The
    // picture therefore shows the alert of the second step.
    server.answerTarget("/api/profile/home", StubAnswer::json("{}", 401));
    server.answerTarget("/api/auth/login", StubAnswer::json(R"({"auth_token":"t","expires_in":7200})"));
    login->loginField->setText("anna");
    login->passwordField->setText("a-long-password");
    login->logIn();
    ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
    shot("login-failed");
    closeAlert(*login);

    SignUpViewController* form = openSignUp();
    ASSERT_NE(form, nullptr);
    drainEvents();
    shot("signup");
    // Chosen to show several messages at once: the password equals the name, the confirmation is
    // one letter short, and the e-mail has no @.
    form->loginField->setText("anna-maria");
    form->passwordField->setText("anna-maria");
    form->confirmField->setText("anna-mari");
    form->emailField->setText("anna.example.org");
    for (ui::TextField* field : {form->loginField, form->passwordField, form->confirmField, form->emailField})
        form->validateField(*field);
    // The name is emptied only after the password was checked against it. Had it been empty from
    // the start, the password could not have been refused for being equal to the name.
    form->loginField->setText("");
    form->validateField(*form->loginField);
    shot("signup-invalid");
    form->cancelPressed();
    drainEvents();
    // signIn() starts the screens itself, with its own token and profile, so the running ones are
    // ended first.
    stop();

    signIn("shot-token", profileJson("anna", nlohmann::json::array()));
    shot("profile");
}

}  // namespace
}  // namespace peregra::test
