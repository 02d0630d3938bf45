#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "account/LoginSignUpViewController.h"

namespace peregra::platform::ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

struct AppServices;

// The sign-up form: user name, password, its confirmation and e-mail, each checked as the user
// leaves it (the message beneath and a shake), and the register button that creates the
// account and unwinds to the log-in with "unwingLoginSegue", which logs the new user in.
// Shown in a navigation bar whose "Cancel" closes it.
class SignUpViewController : public LoginSignUpViewController {
    Q_OBJECT

public:
    static constexpr const char* requiredMessage = QT_TR_NOOP("This field is required");
    static constexpr const char* mismatchMessage = QT_TR_NOOP("Password doesn't match");
    static constexpr const char* shortPasswordMessage = QT_TR_NOOP("At least 8 characters");
    static constexpr const char* passwordIsNameMessage = QT_TR_NOOP("Must differ from the user name");
    static constexpr const char* emailMessage = QT_TR_NOOP("Enter a valid e-mail address");
    // The shortest password the route server accepts, in characters.
    static constexpr std::size_t minimumPasswordLength = 8;
    static constexpr const char* unwindSegue = "unwingLoginSegue";

    explicit SignUpViewController(std::shared_ptr<const AppServices> services);
    ~SignUpViewController() override;

    platform::ui::TextField* loginField = nullptr;
    platform::ui::TextField* passwordField = nullptr;
    platform::ui::TextField* confirmField = nullptr;
    platform::ui::TextField* emailField = nullptr;
    platform::ui::ActivityIndicatorView* activityIndicator = nullptr;
    platform::ui::Button* registerButton = nullptr;
    platform::ui::Label* loginValidationLabel = nullptr;
    platform::ui::Label* passwordValidationLabel = nullptr;
    platform::ui::Label* confirmValidationLabel = nullptr;
    platform::ui::Label* emailValidationLabel = nullptr;

    void fieldEditingDidEnd(platform::ui::TextField& sender);
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void finishTyping() {}
    void signUp();
    void cancelPressed();

    // Checks one field, shows or hides its label, shakes it when invalid and sets the register
    // button from the outcome. Returns whether it is valid.
    bool validateField(platform::ui::TextField& field);

protected:
    void viewDidLoad() override;
    platform::ui::Button* mainButton() const override { return registerButton; }

private:
    // The confirmation's message when it is wrong for the password typed now; nothing when right.
    std::optional<std::string> confirmationProblem() const;
    // Checks the confirmation again while the password changes, once it has been typed.
    void passwordChanged();
    void setRegisterButtonEnabled(bool enabled);
    void setFormBusy();
    void restoreForm();

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
