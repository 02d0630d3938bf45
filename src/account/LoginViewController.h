#pragma once

#include <memory>
#include <string>

#include "account/LoginSignUpViewController.h"

namespace peregra::platform::ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

struct AppServices;
struct DBLoginResponse;
struct DBUser;

// The first screen: logs a user in with name and password, or by itself with the token kept in
// the credential store, fetches the profile and opens the main screens with "loginSegue",
// handing them the signed-in user. The sign-up screen unwinds here ("unwingLoginSegue") and
// the new user is logged in at once; the log-out brings this screen back.
class LoginViewController : public LoginSignUpViewController {
    Q_OBJECT

public:
    static constexpr const char* loginSegue = "loginSegue";
    static constexpr const char* signUpSegue = "signUpSegue";
    static constexpr const char* errorTitle = QT_TR_NOOP("Login error");

    explicit LoginViewController(std::shared_ptr<const AppServices> services);
    ~LoginViewController() override;

    platform::ui::TextField* loginField = nullptr;
    platform::ui::TextField* passwordField = nullptr;
    platform::ui::Button* loginButton = nullptr;
    platform::ui::Button* signUpButton = nullptr;
    platform::ui::Label* accountValidationLabel = nullptr;
    platform::ui::ActivityIndicatorView* activityIndicator = nullptr;
    std::shared_ptr<DBLoginResponse> response;
    std::shared_ptr<DBUser> user;

    void fieldEditingDidEnd(platform::ui::TextField& sender);
    void loginButtonPressed();
    void unwindToLogin(platform::ui::Segue& segue);
    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

    void logIn();
    void fetchProfile();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::ui::Button* mainButton() const override { return loginButton; }

private:
    void setFormBusy();
    void restoreForm();
    void showLoginError(const std::string& message);
    void setLoginButtonEnabled(bool enabled);

    // Whether the current log-in came from the stored token rather than the form: only such a
    // log-in gets back the route that was being composed when the last run ended.
    bool loggedInByStoredToken_ = false;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
