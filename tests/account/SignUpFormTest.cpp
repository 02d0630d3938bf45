// The sign-up form's checks as the user leaves each field, and the keyboard handling that the
// log-in and sign-up forms share.
#include "AccountTestEnvironment.h"

#include <QWindow>

#include "account/SignUpViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

namespace peregra::test {
namespace {

// Starts the app without a token and opens the sign-up form by a click on the log-in screen, so
// each test begins with an untouched form. The tests fill fields and move the focus, then read the
// outcome from the label beside a field, the shake animation and the register button, or from the
// stub server when something is sent. The form belongs to the presented stack and not to the
// fixture.
class SignUpFormTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        start();
        QTest::mouseClick(login->signUpButton->qButton(), Qt::LeftButton);
        auto* stack = dynamic_cast<ui::NavigationController*>(login->presentedViewController());
        ASSERT_NE(stack, nullptr);
        form = dynamic_cast<SignUpViewController*>(stack->rootViewController());
        ASSERT_NE(form, nullptr);
    }

    // A refused field carries an animation under the key "shake" while it runs, so its presence is
    // the sign of a refusal.
    bool shaking(ui::View& field) const { return field.animationForKey("shake").has_value(); }
    // Removes the shakes of earlier rounds. Without this, a field refused in one round could still
    // seem to shake in the next, where it is valid.
    void calm() {
        for (ui::TextField* field :
             {form->loginField, form->passwordField, form->confirmField, form->emailField}) {
            field->removeAllAnimations();
        }
    }

    SignUpViewController* form = nullptr;
};

// The button reflects the field that was checked last, not the form as a whole: in the row "a
// name" it becomes enabled although the password is still empty.
TEST_F(SignUpFormTest, EachFieldIsCheckedAsItIsLeftAndTheButtonFollowsTheLastCheck) {
    EXPECT_FALSE(form->registerButton->isEnabled());
    EXPECT_DOUBLE_EQ(form->registerButton->alpha(), 0.5);
    EXPECT_TRUE(form->passwordField->isSecureTextEntry());
    EXPECT_TRUE(form->confirmField->isSecureTextEntry());
    EXPECT_EQ(form->emailField->textContentType(), "emailAddress");

    struct Case {
        const char* what;
        ui::TextField* SignUpViewController::*field;
        ui::Label* SignUpViewController::*label;
        const char* password;
        const char* text;
        const char* message;  // null: valid
    };
    // "s3cret" has six characters and would be refused as a password, but the confirmation rows
    // leave only the confirmation field, so just the equality counts. The row "s3creT" shows that
    // letter case matters.
    const Case cases[] = {
        {"empty name", &SignUpViewController::loginField, &SignUpViewController::loginValidationLabel, "", "",
         SignUpViewController::requiredMessage},
        {"a name", &SignUpViewController::loginField, &SignUpViewController::loginValidationLabel, "", "ann",
         nullptr},
        {"empty password", &SignUpViewController::passwordField,
         &SignUpViewController::passwordValidationLabel, "", "", SignUpViewController::requiredMessage},
        {"empty e-mail", &SignUpViewController::emailField, &SignUpViewController::emailValidationLabel, "",
         "", SignUpViewController::requiredMessage},
        {"confirmation one off", &SignUpViewController::confirmField,
         &SignUpViewController::confirmValidationLabel, "s3cret", "s3creT",
         SignUpViewController::mismatchMessage},
        {"empty confirmation", &SignUpViewController::confirmField,
         &SignUpViewController::confirmValidationLabel, "s3cret", "", SignUpViewController::requiredMessage},
        {"equal confirmation", &SignUpViewController::confirmField,
         &SignUpViewController::confirmValidationLabel, "s3cret", "s3cret", nullptr},
    };
    ui::View::setAnimationsEnabled(true);  // the shake stays on the layer while it runs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calm();
        ui::TextField& field = *(form->*c.field);
        ui::Label& label = *(form->*c.label);
        // Set before the field is edited, because the confirmation is compared with it. In the row
        // about the password itself, the text set below takes its place.
        form->passwordField->setText(c.password);
        // Ending the editing is what starts the check, so the field needs the focus first.
        field.becomeFirstResponder();
        field.setText(c.text);
        field.resignFirstResponder();  // leaving the field checks it
        const bool valid = c.message == nullptr;
        EXPECT_EQ(label.isHidden(), valid);
        // The text is compared only for a refused field; the label of a valid one is hidden, and
        // what it holds does not matter.
        if (!valid) {
            EXPECT_EQ(label.text(), c.message);
        }
        EXPECT_EQ(shaking(field), !valid);
        EXPECT_EQ(form->registerButton->isEnabled(), valid);
        EXPECT_DOUBLE_EQ(form->registerButton->alpha(), valid ? 1.0 : 0.5);
    }
    calm();
    // The switch is shared by all views, so it is turned off again for the tests that follow.
    ui::View::setAnimationsEnabled(false);
}

TEST_F(SignUpFormTest, APasswordTooShortOrEqualToTheNameAndAMalformedEmailAreRefusedAsTheFieldIsLeft) {
    struct Case {
        const char* what;
        ui::TextField* SignUpViewController::*field;
        ui::Label* SignUpViewController::*label;
        const char* name;
        const char* text;
        const char* message;  // null: valid
    };
    // Short names for the member pointers, to keep the rows of the table readable.
    constexpr auto password = &SignUpViewController::passwordField;
    constexpr auto passwordLabel = &SignUpViewController::passwordValidationLabel;
    constexpr auto email = &SignUpViewController::emailField;
    constexpr auto emailLabel = &SignUpViewController::emailValidationLabel;
    const char* shortMessage = SignUpViewController::shortPasswordMessage;
    const char* nameMessage = SignUpViewController::passwordIsNameMessage;
    const char* emailMessage = SignUpViewController::emailMessage;
    // The length is counted in characters, not bytes: "пароль!" takes 13 bytes in UTF-8 but has 7
    // characters and is refused, and one more makes the needed 8. Blanks count too. The password
    // may not equal the whole name in the same letter case, while "Annabelle" or "annabelle1"
    // passes. An e-mail needs exactly one @ with something on both sides; a dot is not required,
    // so "a@b" is valid.
    const Case cases[] = {
        {"one character", password, passwordLabel, "ann", "x", shortMessage},
        {"three characters", password, passwordLabel, "ann", "abc", shortMessage},
        {"seven characters", password, passwordLabel, "ann", "abcdefg", shortMessage},
        {"eight characters", password, passwordLabel, "ann", "abcdefgh", nullptr},
        {"seven letters of two bytes each", password, passwordLabel, "ann", "пароль!", shortMessage},
        {"eight letters of two bytes each", password, passwordLabel, "ann", "пароль!!", nullptr},
        {"eight blanks", password, passwordLabel, "ann", "        ", nullptr},
        {"the user name", password, passwordLabel, "annabelle", "annabelle", nameMessage},
        {"the user name in other letter case", password, passwordLabel, "annabelle", "Annabelle", nullptr},
        {"the user name with more", password, passwordLabel, "annabelle", "annabelle1", nullptr},
        {"an e-mail address", email, emailLabel, "ann", "ann@example.org", nullptr},
        {"a short one", email, emailLabel, "ann", "a@b", nullptr},
        {"no @", email, emailLabel, "ann", "ann.example.org", emailMessage},
        {"nothing before the @", email, emailLabel, "ann", "@example.org", emailMessage},
        {"nothing after the @", email, emailLabel, "ann", "ann@", emailMessage},
        {"two @", email, emailLabel, "ann", "ann@home@example.org", emailMessage},
        {"a lone @", email, emailLabel, "ann", "@", emailMessage},
    };
    ui::View::setAnimationsEnabled(true);  // the shake stays on the layer while it runs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calm();
        ui::TextField& field = *(form->*c.field);
        ui::Label& label = *(form->*c.label);
        // The name has to be there before the password field is left, since the password is
        // compared with it. The e-mail rows do not depend on it.
        form->loginField->setText(c.name);
        field.becomeFirstResponder();
        field.setText(c.text);
        field.resignFirstResponder();  // leaving the field checks it
        const bool valid = c.message == nullptr;
        EXPECT_EQ(label.isHidden(), valid);
        if (!valid) {
            EXPECT_EQ(label.text(), c.message);
        }
        EXPECT_EQ(shaking(field), !valid);
        EXPECT_EQ(form->registerButton->isEnabled(), valid);
        EXPECT_DOUBLE_EQ(form->registerButton->alpha(), valid ? 1.0 : 0.5);
    }
    calm();
    ui::View::setAnimationsEnabled(false);
}

// Once a confirmation has been refused, each keystroke in the password compares the two again,
// without any field being left. The label thus appears and disappears while the password is still
// being typed.
TEST_F(SignUpFormTest, TheConfirmationIsCheckedAgainAsThePasswordChanges) {
    // Typing a password before the confirmation has been typed says nothing about it.
    type(*form->passwordField, "correct horse");
    EXPECT_TRUE(form->confirmValidationLabel->isHidden());

    type(*form->confirmField, "correct horsf");
    form->confirmField->resignFirstResponder();
    EXPECT_FALSE(form->confirmValidationLabel->isHidden());
    EXPECT_EQ(form->confirmValidationLabel->text(), SignUpViewController::mismatchMessage);

    form->passwordField->becomeFirstResponder();
    // The password goes from "correct horse" to "correct hors", which still differs from "correct
    // horsf"; the "f" typed next makes the two equal.
    QTest::keyClick(form->passwordField->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(form->confirmValidationLabel->isHidden()) << "still different";
    QTest::keyClicks(form->passwordField->lineEdit(), "f");
    EXPECT_TRUE(form->confirmValidationLabel->isHidden()) << "the two agree now";
    // The other direction: one character too many brings the message back, and deleting it hides
    // the message again.
    QTest::keyClicks(form->passwordField->lineEdit(), "!");
    EXPECT_FALSE(form->confirmValidationLabel->isHidden());
    EXPECT_EQ(form->confirmValidationLabel->text(), SignUpViewController::mismatchMessage);
    QTest::keyClick(form->passwordField->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(form->confirmValidationLabel->isHidden());
    form->passwordField->resignFirstResponder();
    // Leaving the password field checks it once more. It is long enough and not the name, so this
    // last check enables the button.
    EXPECT_TRUE(form->registerButton->isEnabled());
}

// signUp() makes the same checks by itself, so texts that were set without any editing are refused
// as well and no request goes out. A refusal by the server is shown in an alert instead of a
// label.
TEST_F(SignUpFormTest, RegisterRefusesABadPasswordOrEmailAndShowsTheServersReason) {
    struct Case {
        const char* what;
        const char* password;
        const char* email;
        ui::Label* SignUpViewController::*label;  // null: sent
        const char* message;
    };
    // Each row fails exactly one check. "annabelle" has nine characters, so its length is fine,
    // and "long enough" is a valid password, so the check gets as far as the e-mail.
    const Case cases[] = {
        {"three characters", "abc", "", &SignUpViewController::passwordValidationLabel,
         SignUpViewController::shortPasswordMessage},
        {"the user name", "annabelle", "", &SignUpViewController::passwordValidationLabel,
         SignUpViewController::passwordIsNameMessage},
        {"a malformed e-mail", "long enough", "annabelle.example.org",
         &SignUpViewController::emailValidationLabel, SignUpViewController::emailMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->loginField->setText("annabelle");
        form->passwordField->setText(c.password);
        // The same text as the password, so that a mismatch cannot be the reason for the refusal.
        form->confirmField->setText(c.password);
        form->emailField->setText(c.email);
        form->signUp();
        EXPECT_FALSE((form->*c.label)->isHidden());
        EXPECT_EQ((form->*c.label)->text(), c.message);
        EXPECT_FALSE(form->registerButton->isEnabled());
    }
    // Counted once after the three rounds: a request from any of them would show up here.
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0U);

    // What the server refuses anyway comes back as its reason, like the other sign-up failures.
    const char* reason = "A password must differ from the user name.";
    // An object with the reason in a list under the error's name, the same shape as the answer for
    // a user name that is taken.
    server.answerTarget("/api/accounts",
                        StubAnswer::json(nlohmann::json{{"InvalidPassword", {reason}}}.dump(), 400));
    // The name is still "annabelle" from the loop; only the other fields are replaced by texts
    // that pass.
    form->passwordField->setText("long enough");
    form->confirmField->setText("long enough");
    form->emailField->setText("ann@example.org");
    form->signUp();
    ASSERT_TRUE(waitUntil([&] { return alertOf(*form) != nullptr; }));
    EXPECT_EQ(alertOf(*form)->alertTitle(), "SignUp error");
    EXPECT_EQ(alertOf(*form)->message(), reason);
    closeAlert(*form);
    // The alert leaves the form usable, so the user can correct the password and register again.
    EXPECT_TRUE(form->registerButton->isEnabled());
    // Index 0 is this sign-up, since the refused rounds above sent nothing.
    EXPECT_EQ(nlohmann::json::parse(server.requests().at(0).body).at("email"), "ann@example.org");
}

TEST_F(SignUpFormTest, RegisterChecksTheFieldsInOrderAndStopsAtTheFirstBadOne) {
    // The name and the password are both empty here, yet only the name's label appears, because
    // the check stops at the first field that fails.
    form->passwordField->setText("");
    form->signUp();
    EXPECT_FALSE(form->loginValidationLabel->isHidden());
    EXPECT_TRUE(form->passwordValidationLabel->isHidden()) << "only the name was checked";
    EXPECT_FALSE(form->registerButton->isEnabled());

    form->loginField->setText("ann");
    form->passwordField->setText("long enough");
    // Name and password pass now, and the confirmation differs in the case of its last letter, so
    // the check stops one step later than before.
    form->confirmField->setText("long enougH");
    form->signUp();
    EXPECT_EQ(form->confirmValidationLabel->text(), SignUpViewController::mismatchMessage);
    EXPECT_TRUE(form->emailValidationLabel->isHidden()) << "the e-mail is not part of the check";
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST_F(SignUpFormTest, ReturnChecksTheFieldAndMovesAlongTheChainOutOfTheForm) {
    form->loginField->becomeFirstResponder();
    // Return checks the field but does not hold the focus there: the empty name gets its message
    // and the password field is still next.
    form->loginField->pressReturn();
    EXPECT_FALSE(form->loginValidationLabel->isHidden());
    EXPECT_TRUE(form->passwordField->isFirstResponder());
    EXPECT_EQ(form->activeField, form->passwordField);
    form->emailField->becomeFirstResponder();
    form->emailField->setText("ann@example.org");
    // The e-mail is the last field of the chain, so Return leaves no field focused and activeField
    // becomes null.
    form->emailField->pressReturn();
    EXPECT_EQ(ui::TextField::currentFirstResponder(), nullptr);
    EXPECT_EQ(form->activeField, nullptr);
    EXPECT_TRUE(form->emailValidationLabel->isHidden());
}

TEST_F(SignUpFormTest, ReturnInTheLastFieldRegistersOnceItsCheckPassesAndEscapeClosesAlertThenForm) {
    // A refusal, so that the form stays open with an alert above it, which the two Escape presses
    // at the end need.
    server.answerTarget("/api/accounts", StubAnswer::json(R"({"DuplicateUserName":["taken"]})", 400));
    form->loginField->setText("annabelle");
    form->passwordField->setText("long enough");
    form->confirmField->setText("long enough");
    struct Case {
        const char* email;
        bool sent;
    };
    // Return goes by the check of the e-mail field itself, so an empty e-mail stops it here. The
    // log-in test that signs up through signUp() shows a blank e-mail being sent.
    for (const Case& c :
         {Case{"annabelle.example.org", false}, Case{"", false}, Case{"ann@example.org", true}}) {
        SCOPED_TRACE(c.email);
        type(*form->emailField, c.email);
        QTest::keyClick(form->emailField->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(ui::TextField::currentFirstResponder(), nullptr) << "the focus leaves the form";
        if (!c.sent) {
            // Gives a wrongly sent request the chance to arrive before the count is compared with
            // zero.
            drainEvents();
            EXPECT_EQ(server.requestCount(), 0U);
            EXPECT_FALSE(form->emailValidationLabel->isHidden());
            EXPECT_FALSE(form->registerButton->isEnabled());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return alertOf(*form) != nullptr; }));
        ASSERT_EQ(server.requestCount(), 1U);
        EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body).at("email"), c.email);
    }

    // No field has the focus any more, so the key is sent to the window. The first Escape may
    // close only the alert; the form beneath it is closed by the second.
    QWindow* window = ui::Application::shared()->window().windowHandle();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(alertOf(*form), nullptr) << "the alert's only action closes it";
    EXPECT_NE(login->presentedViewController(), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(login->presentedViewController(), nullptr) << "closed by its Cancel";
    drainEvents();
    // Still the one sign-up: neither Escape sent anything.
    EXPECT_EQ(server.requestCount(), 1U);
}

TEST_F(SignUpFormTest, ATapOnTheBackgroundEndsEditing) {
    form->confirmField->becomeFirstResponder();
    // A point near the left edge and low in the content view, beside the fields, so the click
    // lands on the background.
    QTest::mouseClick(form->contentView, Qt::LeftButton, {}, QPoint(10, 700));
    EXPECT_FALSE(form->confirmField->isFirstResponder());
    EXPECT_EQ(form->activeField, nullptr);
}

// The keyboard arithmetic on a form of known geometry, with notifications of a known frame, and
// the simulated keyboard switched on.
class KeyboardArithmeticTest : public SignUpFormTest {
protected:
    void SetUp() override {
        // Switched on before the base class starts the app and opens the form, so the form is
        // built with the simulated keyboard already active.
        ui::keyboard::setSimulated(true);
        SignUpFormTest::SetUp();
    }
    void TearDown() override {
        // The reverse order of SetUp(): the screens are taken down while the simulated keyboard is
        // still on, and the switch is reset afterwards for other tests.
        SignUpFormTest::TearDown();
        ui::keyboard::setSimulated(false);
    }
    // Sends a keyboard notification by hand. The frame sits at the bottom of a 390 x 844 window: a
    // height of 300 gives a top edge of 544. Without a height the frame is left out of the
    // notification altogether.
    void post(const char* name, std::optional<double> keyboardHeight) {
        QVariantMap info;
        if (keyboardHeight) {
            info.insert(ui::keyboard::frameEndUserInfoKey,
                        QRectF(0, 844 - *keyboardHeight, 390, *keyboardHeight));
        }
        ui::NotificationCenter::defaultCenter().post(name, info);
    }
    // Puts the name field at a given height in a scroll view that is 600 high, and makes it the
    // active field. The offset is reset so that each part starts unscrolled.
    void place(double fieldY) {
        form->scrollView->setFrame(QRectF(0, 0, 390, 600));
        form->loginField->setFrame(QRectF(40, fieldY, 310, 40));
        form->scrollView->setContentOffset(QPointF(0, 0));
        // The field begins editing without the simulated keyboard's own notifications.
        form->textFieldShouldBeginEditing(*form->loginField);
    }
};

// The active field decides whether the content scrolls, and the keyboard's height decides how much
// the content grows. Hiding the keyboard takes both back.
TEST_F(KeyboardArithmeticTest, TheContentGrowsByTheKeyboardOnceAndScrollsAnOverlappedFieldIntoView) {
    const double height = form->constraintContentHeight->constant();
    place(450);
    // Both notifications arrive for one keyboard, so the growth of 300 must be applied once and
    // not twice.
    post(ui::keyboard::willShowNotification, 300);
    post(ui::keyboard::didShowNotification, 300);
    EXPECT_EQ(form->constraintContentHeight->constant(), height + 300);
    EXPECT_EQ(form->scrollView->contentSize().height(), height + 300);
    // Of the 600 points, 300 stay visible. The field reaches from 450 to 490, so 490 - 300 = 190
    // points are hidden, and with the margin of 10 the offset is 200.
    EXPECT_EQ(form->scrollView->contentOffset(), QPointF(0, 200));  // overlap 190, plus 10
    post(ui::keyboard::willHideNotification, 300);
    EXPECT_EQ(form->constraintContentHeight->constant(), height);
    EXPECT_EQ(form->scrollView->contentOffset(), QPointF(0, 0));
    // The stored height is empty again, which lets the next keyboard be counted anew.
    EXPECT_FALSE(form->keyboardHeight);

    place(100);
    // This field ends at 140, well inside the 300 visible points: the content still grows, but
    // nothing scrolls.
    post(ui::keyboard::willShowNotification, 300);
    EXPECT_EQ(form->constraintContentHeight->constant(), height + 300);
    EXPECT_EQ(form->scrollView->contentOffset(), QPointF(0, 0)) << "a field clear of the keyboard stays";
    post(ui::keyboard::willHideNotification, 300);

    // Without a frame, or without an active field, nothing changes.
    post(ui::keyboard::willShowNotification, std::nullopt);
    EXPECT_EQ(form->constraintContentHeight->constant(), height);
    form->activeField = nullptr;
    post(ui::keyboard::willShowNotification, 300);
    EXPECT_EQ(form->constraintContentHeight->constant(), height);
}

TEST_F(KeyboardArithmeticTest, TheSimulatedKeyboardKeepsALowFieldVisible) {
    // The scroll view is 44 points shorter than the window; the comparison below uses the same 44.
    form->scrollView->setFrame(QRectF(0, 0, 390, 844 - 44));
    form->emailField->becomeFirstResponder();
    // The field's frame is in the coordinates of the content, so the offset is taken off to get
    // its place in the visible part.
    const QRectF field = form->emailField->frame().translated(0, -form->scrollView->contentOffset().y());
    const QRectF keyboard = ui::keyboard::currentFrame();
    // The keyboard's top is measured in the window. Taking off the 44 points brings it to the
    // measure of the scroll view, so the two edges can be compared.
    EXPECT_LE(field.bottom(), keyboard.top() - 44) << "the field stays above the keyboard";
    form->emailField->resignFirstResponder();
    // Ending the editing hides the simulated keyboard, and the content goes back to where it was.
    EXPECT_EQ(form->scrollView->contentOffset(), QPointF(0, 0));
}

}  // namespace
}  // namespace peregra::test
