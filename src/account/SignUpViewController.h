#pragma once

#include "account/LoginSignUpViewController.h"

namespace peregra::platform::ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

// The sign-up form: user name, password, its confirmation and e-mail, each checked as the user
// leaves it (the message beneath and a shake), and the register button that creates the
// account and unwinds to the log-in with "unwingLoginSegue", which logs the new user in.
// Shown in a navigation bar whose "Cancel" closes it.
class SignUpViewController : public LoginSignUpViewController {
    Q_OBJECT

public:
    static constexpr const char* requiredMessage = "This field is required";
    static constexpr const char* mismatchMessage = "Password doesn't match";
    static constexpr const char* unwindSegue = "unwingLoginSegue";

    SignUpViewController();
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

private:
    void setRegisterButtonEnabled(bool enabled);
    void setFormBusy();
    void restoreForm();
};

}  // namespace peregra
