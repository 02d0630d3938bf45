/*
 * Signs a user in and hands the result to the tabs. A token found in the keychain, the log-in
 * button and the return from sign-up are the ways in; the last two go through logIn, which obtains
 * a token and stores it. They meet in fetchProfile, which builds the user from the server's answer
 * and performs loginSegue, and prepareForSegue passes that user on to the profile screen. The
 * callbacks hold a QPointer to this screen and do nothing once it is gone.
 */
#include "account/LoginViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <optional>

#include "account/ProfileViewController.h"
#include "account/SignUpViewController.h"
#include "api/AccountCalls.h"
#include "model/DBLoginResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/UserDefaultsKeys.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ShowAlert.h"

namespace peregra {

namespace ui = platform::ui;
using platform::foundation::Result;

namespace {

// The one name under which the token is both read and written, built on first use.
const std::string& tokenName() {
    static const std::string name(toText(UserDefaultsKeys::token));
    return name;
}

}  // namespace

LoginViewController::LoginViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad() {
    LoginSignUpViewController::viewDidLoad();
    ui::View& content = *contentView;
    auto* heading = new ui::Label(QRectF(40, 170, 310, 30), &content);
    heading->setText("Peregra");
    heading->setFontSize(26);
    heading->setBold(true);
    heading->setTextAlignment(Qt::AlignCenter);
    loginField = addFormField(240, tr("User name").toStdString());
    passwordField = addFormField(296, tr("Password").toStdString());
    passwordField->setSecureTextEntry(true);
    // Makes the password the last field of the chain, so Return in it presses the log-in button if
    // that is enabled.
    loginField->setNextField(passwordField);
    for (ui::TextField* field : {loginField, passwordField}) {
        field->setEditingDidEndAction([this](ui::TextField& sender) { fieldEditingDidEnd(sender); });
    }
    accountValidationLabel = new ui::Label(QRectF(44, 340, 306, 20), &content);
    loginButton = new ui::Button(QRectF(40, 372, 310, 48), &content);
    loginButton->setTitle(tr("Log In").toStdString());
    loginButton->setBold(true);
    loginButton->setAction([this] { loginButtonPressed(); });
    signUpButton = new ui::Button(QRectF(40, 428, 310, 40), &content);
    signUpButton->setTitle(tr("Sign Up").toStdString());
    signUpButton->setAction([this] { performSegue(signUpSegue, std::any(this)); });
    activityIndicator = new ui::ActivityIndicatorView(ui::ActivityIndicatorView::Style::gray, &content);
    activityIndicator->setFrame(QRectF(180, 480, 30, 30));
    keepColumnCentred();
    addUnwindAction(SignUpViewController::unwindSegue, [this](ui::Segue& segue) { unwindToLogin(segue); });

    QPointer<LoginViewController> self(this);
    // A stored token replaces the log-in request: it is wrapped in a response and the profile is
    // fetched at once. When the read fails or finds nothing, the form simply waits for input.
    services_->keychain.read(tokenName(), [self](Result<std::optional<std::string>> stored) {
        LoginViewController* held = self.data();
        if (held == nullptr || !stored.ok() || !stored.value()) return;
        held->response = std::make_shared<DBLoginResponse>("", *stored.value(), 7200);
        // Has to be set before the profile is fetched, because prepareForSegue passes it on to the
        // tabs.
        held->loggedInByStoredToken_ = true;
        held->setFormBusy();
        held->fetchProfile();
    });

    // No automatic filling for these two.
    loginField->setTextContentType("");
    passwordField->setTextContentType("");
    accountValidationLabel->setHidden(true);
    activityIndicator->setHidesWhenStopped(true);
    setLoginButtonEnabled(false);
}

void LoginViewController::viewWillAppear(bool animated) {
    LoginSignUpViewController::viewWillAppear(animated);
    // viewDidDisappear emptied the fields, so a form that comes back starts with the button off
    // until both are filled again.
    setLoginButtonEnabled(false);
}

// The typed name and password do not stay in a form that is out of sight.
void LoginViewController::viewDidDisappear(bool animated) {
    LoginSignUpViewController::viewDidDisappear(animated);
    loginField->setText("");
    passwordField->setText("");
}

// Runs when either field loses the focus, not on each keystroke. Return in the password field ends
// its editing first, so the button is already up to date when adoptField looks at it.
void LoginViewController::fieldEditingDidEnd(ui::TextField&) {
    setLoginButtonEnabled(!loginField->text().empty() && !passwordField->text().empty());
}

void LoginViewController::setLoginButtonEnabled(bool enabled) {
    loginButton->setEnabled(enabled);
    loginButton->setAlpha(enabled ? 1.0 : 0.5);
}

void LoginViewController::loginButtonPressed() { logIn(); }

// Locks the form while a request runs. showLoginError and the success branch of fetchProfile are
// the two ends: both stop the indicator and call restoreForm.
void LoginViewController::setFormBusy() {
    activityIndicator->startAnimating();
    loginField->setEnabled(false);
    passwordField->setEnabled(false);
    loginButton->setEnabled(false);
    loginButton->setAlpha(0.5);
}

void LoginViewController::restoreForm() {
    loginField->setEnabled(true);
    passwordField->setEnabled(true);
    setLoginButtonEnabled(true);
}

// The message is looked up as a source text in the "peregra::AccountCalls" context; one without a
// translation is shown as it is.
void LoginViewController::showLoginError(const std::string& message) {
    showAlert(*this, tr(errorTitle).toStdString(),
              QCoreApplication::translate("peregra::AccountCalls", message.c_str()).toStdString());
    activityIndicator->stopAnimating();
    restoreForm();
}

// Each step starts in the callback of the one before: request the token, keep the response, write
// the token, fetch the profile. A failed request ends the chain with an alert and an unlocked
// form.
void LoginViewController::logIn() {
    // An earlier attempt with a stored token may have set this; the tabs must be told that this
    // log-in used a name and password.
    loggedInByStoredToken_ = false;
    setFormBusy();
    QPointer<LoginViewController> self(this);
    requestLogin(services_->http, services_->settings.routeServer, loginField->text(), passwordField->text(),
                 [self](Result<std::shared_ptr<DBLoginResponse>> outcome) {
                     LoginViewController* held = self.data();
                     if (held == nullptr) return;
                     if (!outcome.ok()) {
                         held->showLoginError(outcome.error());
                         return;
                     }
                     held->response = outcome.value();
                     // The token is in the store before the profile is asked for.
                     held->services_->keychain.write(tokenName(), held->response->auth_token,
                                                     [self](const Result<std::monostate>&) {
                                                         // Goes on whatever the write returned, as
                                                         // fetchProfile takes the token from the response and
                                                         // not from the store.
                                                         if (LoginViewController* screen = self.data())
                                                             screen->fetchProfile();
                                                     });
                 });
}

// Needs a response, since the token comes from there; without one it returns and leaves the form
// as it is.
void LoginViewController::fetchProfile() {
    if (!response) return;
    QPointer<LoginViewController> self(this);
    fetchUserProfile(services_->http, services_->settings.routeServer, response->auth_token,
                     [self](Result<std::shared_ptr<DBUserLogin>> outcome) {
                         LoginViewController* held = self.data();
                         if (held == nullptr) return;
                         if (!outcome.ok()) {
                             held->showLoginError(outcome.error());
                             return;
                         }
                         held->user = DBUser::fromUserLogin(*outcome.value());
                         // Taken from the response that opened the session, and set before the
                         // segue hands the user on.
                         held->user->token = held->response->auth_token;
                         held->activityIndicator->stopAnimating();
                         held->performSegue(loginSegue, std::any(held));
                         // Unlocks the fields for a later return to this form, such as after a
                         // log-out; viewWillAppear then turns the button off again.
                         held->restoreForm();
                     });
}

// Brings the name and password over from the sign-up form and logs in with them straight away. A
// sign-up field that does not exist counts as empty text; if the segue comes from another screen,
// the fields here are used as they stand.
void LoginViewController::unwindToLogin(ui::Segue& segue) {
    if (auto* signUp = segue.sourceAs<SignUpViewController>()) {
        loginField->setText(signUp->loginField != nullptr ? signUp->loginField->text() : "");
        passwordField->setText(signUp->passwordField != nullptr ? signUp->passwordField->text() : "");
    }
    logIn();
}

void LoginViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    LoginSignUpViewController::prepareForSegue(segue, sender);
    auto* tabs = segue.destinationAs<PeregraTabBarViewController>();
    // Segues to other screens, such as the one to sign-up, need nothing more than the base class
    // does.
    if (tabs == nullptr) return;
    // Comes before the checks below, so the tabs learn the user's name and the kind of log-in even
    // if the profile screen is not found.
    if (user) tabs->keepRouteFor(user->userName, loggedInByStoredToken_);
    if (tabs->viewControllers().empty()) return;
    // The profile is expected at the root of the navigation stack in the first tab. With a
    // different arrangement the method ends quietly and no user is handed over.
    auto* stack = dynamic_cast<ui::NavigationController*>(tabs->viewControllers()[0].get());
    if (stack == nullptr) return;
    auto* profile = dynamic_cast<ProfileViewController*>(stack->rootViewController());
    if (profile != nullptr && user) profile->setUser(user);
}

}  // namespace peregra
