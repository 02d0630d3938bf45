/*
 * Runs the sign-up form: four fields, each with a hidden label below it for its error, and a
 * button that sends the request. Leaving a field or pressing Return checks that field through
 * validateField, which updates its label and the button. Since the button follows the last field
 * checked, signUp checks the form again before it locks the fields and calls the account service.
 * A failure shows an alert and unlocks the form; a success unwinds to the screen that opened this
 * one.
 */
#include "account/SignUpViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <optional>
#include <string>

#include "api/AccountCalls.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/ShowAlert.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

// Characters as the user counts them: code points of the UTF-8 text, not bytes.
std::size_t characterCount(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For example, "é" is 0xC3
    // 0xA9: the first gives 0xC0 under the mask and counts, the second gives 0x80 and does not, so
    // the result is 1.
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Text on both sides of one "@".
bool looksLikeEmail(const std::string& text) {
    // For "a@b" the sign is at 1 and 2 < 3, so it passes. "@b" fails on position 0, "a@" fails
    // because 2 < 2 is false, and "a@b@c" fails on the second search.
    const auto at = text.find('@');
    return at != std::string::npos && at > 0 && at + 1 < text.size() &&
           text.find('@', at + 1) == std::string::npos;
}

// Makes a hidden error label that fits between two fields. The one for the name starts at 232 and
// is 20 high, so it ends at 252, clear of the password field at 260.
ui::Label* makeValidationLabel(ui::View& content, double y) {
    auto* label = new ui::Label(QRectF(44, y, 306, 20), &content);
    label->setTextColor(QColor(214, 48, 49));
    label->setFontSize(13);
    label->setHidden(true);
    return label;
}

}  // namespace

SignUpViewController::SignUpViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {
    setTitle(tr("Sign Up").toStdString());
}

SignUpViewController::~SignUpViewController() = default;

void SignUpViewController::viewDidLoad() {
    // The base class has to run first, because contentView is dereferenced straight after.
    LoginSignUpViewController::viewDidLoad();
    ui::View& content = *contentView;
    loginField = addFormField(190, tr("User name").toStdString());
    loginValidationLabel = makeValidationLabel(content, 232);
    passwordField = addFormField(260, tr("Password").toStdString());
    passwordField->setSecureTextEntry(true);
    passwordValidationLabel = makeValidationLabel(content, 302);
    confirmField = addFormField(330, tr("Confirm password").toStdString());
    confirmField->setSecureTextEntry(true);
    confirmValidationLabel = makeValidationLabel(content, 372);
    emailField = addFormField(400, tr("E-mail").toStdString());
    emailValidationLabel = makeValidationLabel(content, 442);
    // This chain is what textFieldShouldReturn follows, from the name to the e-mail.
    loginField->setNextField(passwordField);
    passwordField->setNextField(confirmField);
    confirmField->setNextField(emailField);
    for (ui::TextField* field : {loginField, passwordField, confirmField, emailField}) {
        field->setEditingDidEndAction([this](ui::TextField& sender) { fieldEditingDidEnd(sender); });
    }
    passwordField->setEditingChangedAction([this](ui::TextField&) { passwordChanged(); });
    registerButton = new ui::Button(QRectF(40, 480, 310, 48), &content);
    registerButton->setTitle(tr("Register").toStdString());
    registerButton->setBold(true);
    registerButton->setAction([this] { signUp(); });
    activityIndicator = new ui::ActivityIndicatorView(ui::ActivityIndicatorView::Style::gray, &content);
    activityIndicator->setFrame(QRectF(180, 540, 30, 30));
    keepColumnCentred();

    activityIndicator->setHidesWhenStopped(true);
    // Nothing has been typed yet, so the button starts disabled and dimmed, until a check
    // succeeds.
    registerButton->setEnabled(false);
    registerButton->setAlpha(0.5);
    loginField->setTextContentType("username");
    emailField->setTextContentType("emailAddress");
    passwordField->setTextContentType("password");
    confirmField->setTextContentType("password");
    for (ui::Label* label :
         {loginValidationLabel, passwordValidationLabel, confirmValidationLabel, emailValidationLabel}) {
        label->setHidden(true);
    }
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::makeTitle(tr("Cancel").toStdString(), ui::BarButtonItem::Style::plain,
                                     [this](ui::BarButtonItem&) { cancelPressed(); }));
}

void SignUpViewController::fieldEditingDidEnd(ui::TextField& sender) { validateField(sender); }

// Focus moves on even when the check fails; the error label stays behind to mark the field.
bool SignUpViewController::textFieldShouldReturn(ui::TextField& field) {
    validateField(field);
    moveFocus(field.nextField());
    return true;
}

// Checks one field, shows or hides its label and sets the button to match. The tests run in order
// and the first failure gives the message, so an empty password is reported as required, not as
// too short. The password's length is counted in characters, and a password equal to the user name
// is refused.
bool SignUpViewController::validateField(ui::TextField& field) {
    ui::Label* label = nullptr;
    std::optional<std::string> message;
    if (&field == loginField || &field == emailField || &field == passwordField) {
        label = &field == loginField   ? loginValidationLabel
                : &field == emailField ? emailValidationLabel
                                       : passwordValidationLabel;
        const std::string text = field.text();
        if (text.empty()) {
            message = tr(requiredMessage).toStdString();
        } else if (&field == passwordField && characterCount(text) < minimumPasswordLength) {
            message = tr(shortPasswordMessage).toStdString();
        } else if (&field == passwordField && text == loginField->text()) {
            message = tr(passwordIsNameMessage).toStdString();
        } else if (&field == emailField && !looksLikeEmail(text)) {
            message = tr(emailMessage).toStdString();
        }
    } else if (&field == confirmField) {
        label = confirmValidationLabel;
        message = confirmationProblem();
    } else {
        // A field that is none of the four has no rule and no label here, so it counts as valid.
        setRegisterButtonEnabled(true);
        return true;
    }
    const bool valid = !message;
    if (!valid) {
        label->setText(*message);
        ui::shake(field, 4, 0.4, -5);
    }
    // The text is set only on failure and before the label appears. On success the old text stays
    // in place while the label is hidden.
    ui::View::animate(0.25, [label, valid] { label->setHidden(valid); });
    setRegisterButtonEnabled(valid);
    return valid;
}

// Returns the message to show, or nothing when the confirmation matches. It changes no widget, so
// that validateField and passwordChanged can share it.
std::optional<std::string> SignUpViewController::confirmationProblem() const {
    if (confirmField->text().empty()) return tr(requiredMessage).toStdString();
    if (confirmField->text() != passwordField->text()) return tr(mismatchMessage).toStdString();
    return std::nullopt;
}

void SignUpViewController::passwordChanged() {
    // Before the confirmation is typed there is nothing to compare; the user is typing in the
    // password, so the confirmation's label changes without a shake and the button stays.
    if (confirmField->text().empty()) return;
    // Editing the password can break or restore a match made earlier, so the confirmation is
    // compared again on each change.
    const std::optional<std::string> problem = confirmationProblem();
    if (problem) confirmValidationLabel->setText(*problem);
    ui::View::animate(0.25, [this, valid = !problem] { confirmValidationLabel->setHidden(valid); });
}

void SignUpViewController::setRegisterButtonEnabled(bool enabled) {
    registerButton->setEnabled(enabled);
    registerButton->setAlpha(enabled ? 1.0 : 0.5);
}

// Called once the checks have passed and before the request goes out. The disabled button keeps a
// second press from creating a second request while the first is under way.
void SignUpViewController::setFormBusy() {
    activityIndicator->startAnimating();
    for (ui::TextField* field : {loginField, passwordField, confirmField, emailField})
        field->setEnabled(false);
    registerButton->setEnabled(false);
    registerButton->setAlpha(0.5);
}

void SignUpViewController::restoreForm() {
    for (ui::TextField* field : {loginField, passwordField, confirmField, emailField})
        field->setEnabled(true);
    registerButton->setEnabled(true);
    registerButton->setAlpha(1.0);
}

// The checks stop at the first failure, so only that field shakes: with an empty name, the
// password is not looked at. An empty e-mail skips validateField, which would reject it as
// required.
void SignUpViewController::signUp() {
    // An e-mail is optional, but one that is given must look like one.
    const bool ok = validateField(*loginField) && validateField(*passwordField) &&
                    validateField(*confirmField) &&
                    (emailField->text().empty() || validateField(*emailField));
    registerButton->setEnabled(ok);
    if (!ok) return;
    setFormBusy();
    DBSignUpRequest request;
    request.userName = loginField->text();
    request.password = passwordField->text();
    request.email = emailField->text();
    request.name = "";
    request.surname = "";
    // The screen can be closed while the request runs. The callback holds it by QPointer and
    // returns at once if it no longer exists.
    QPointer<SignUpViewController> self(this);
    createAccount(services_->http, services_->settings.routeServer, request,
                  [self](platform::foundation::Result<std::shared_ptr<DBSignUpResponse>> outcome) {
                      SignUpViewController* held = self.data();
                      if (held == nullptr) return;
                      if (!outcome.ok()) {
                          // The title belongs to this class, but the error text is looked up under
                          // the "peregra::AccountCalls" context, so tr() would not find its
                          // translation.
                          showAlert(
                              *held, tr("SignUp error").toStdString(),
                              QCoreApplication::translate("peregra::AccountCalls", outcome.error().c_str())
                                  .toStdString());
                          held->activityIndicator->stopAnimating();
                          held->restoreForm();
                          return;
                      }
                      held->restoreForm();
                      // The sender is stored as a SignUpViewController pointer, and std::any_cast
                      // yields it only for exactly that type, not for a base class.
                      held->performSegue(unwindSegue, std::any(held));
                  });
}

// Leaves without the unwind segue, so no new account is passed back.
void SignUpViewController::cancelPressed() { dismiss(true); }

}  // namespace peregra
