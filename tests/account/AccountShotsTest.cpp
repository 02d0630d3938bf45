// Renders the account screens to PNG files for a person to look at, with odd data (long and
// non-Latin names, empty lists, a failure alert), when PEREGRA_SHOTS_DIR names a directory:
//   PEREGRA_SHOTS_DIR=$PWD/shots ctest -R Shots
#include "AccountTestEnvironment.h"


#include "support/Screenshots.h"

#include "account/EditProfileViewController.h"
#include "account/ProfileView.h"
#include "account/SignUpViewController.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

namespace peregra::test {
namespace {

// Runs as one long test, because each shot needs the screen state left by the steps before it.
class AccountShotsTest : public AccountTest {
protected:
    void shot(const std::string& name) {
        // A failed save is recorded without ending the test, so the remaining shots are still
        // taken.
        EXPECT_TRUE(saveShot(ui::Application::shared()->window(), directory, "account-" + name));
    }
    QString directory;
};

TEST_F(AccountShotsTest, RenderShots) {
    // This comes before start(), so a run without a directory skips the test before any
    // application is built.
    PEREGRA_SHOTS_OR_SKIP(chosen);
    directory = *chosen;
    start();
    login->loginField->setText("Анна-Мария Пётровна-Щукина");
    login->passwordField->setText("not-a-real-password");
    login->passwordField->becomeFirstResponder();
    shot("login-typing");
    login->passwordField->resignFirstResponder();
    // The refusal is registered before logIn() sends the request it answers.
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"login failure":["Invalid name","or password"]})", 400));
    login->logIn();
    // The answer arrives through the event loop, so the shot has to wait until the alert is on
    // top.
    ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
    shot("login-failed");
    // The alert has to go first: the sign-up stack is looked up below as whatever the log-in
    // screen presents.
    closeAlert(*login);

    QTest::mouseClick(login->signUpButton->qButton(), Qt::LeftButton);
    auto* stack = dynamic_cast<ui::NavigationController*>(login->presentedViewController());
    ASSERT_NE(stack, nullptr);
    auto* signUp = dynamic_cast<SignUpViewController*>(stack->rootViewController());
    // The two passwords differ in their last letter and the log-in field stays empty, so the three
    // validateField calls have something to mark.
    signUp->passwordField->setText("abc");
    signUp->confirmField->setText("abd");
    signUp->validateField(*signUp->loginField);
    signUp->validateField(*signUp->passwordField);
    signUp->validateField(*signUp->confirmField);
    signUp->emailField->becomeFirstResponder();
    shot("signup-invalid");
    signUp->cancelPressed();
    drainEvents();
    // signIn() below starts a second application within this test, so the first one has to be
    // taken down here.
    stop();

    nlohmann::json places = nlohmann::json::array();
    places.push_back(place("1", "Государственная Третьяковская галерея и её очень длинное название"));
    places.push_back(place("2", "Café «Пушкинъ» & Co."));
    // Adds places 3 to 7, which makes seven rows with the two above and gives the table something
    // to scroll.
    for (int i = 3; i < 8; ++i) places.push_back(place(std::to_string(i), "Place " + std::to_string(i)));
    signIn(
        "shot-token",
        profileJson("a-very-long-user-name-that-does-not-fit@example.org", places,
                    {{"name", "Zoë"}, {"surname", "O'Connor-Ñúñez"}, {"birthDate", "1990-02-28T00:00:00"}}));
    shot("profile-places");
    // The offsets 60 and 200 catch the profile at two stages of scrolling, part of the way and
    // further down.
    profile()->tableView->setContentOffset(QPointF(0, 60));
    shot("profile-collapsing");
    profile()->tableView->setContentOffset(QPointF(0, 200));
    shot("profile-collapsed");
    profile()->profileView->tabs->setSelectedSegmentIndex(1);
    // The handler is called by hand after the segment is set in code. The list is empty because
    // profileJson() sends an empty routes array.
    profile()->segmentedValueChanged();
    shot("profile-no-routes");
    profile()->profileView->tabs->setSelectedSegmentIndex(0);
    profile()->segmentedValueChanged();
    profile()->editButtonPressed();
    auto* editor =
        dynamic_cast<EditProfileViewController*>(profile()->navigationController()->topViewController());
    ASSERT_NE(editor, nullptr);
    shot("editor");
    // Focusing the field brings up the date picker, which is cancelled after the shot so that the
    // test doesn't end in the middle of an edit.
    editor->birthDate->becomeFirstResponder();
    shot("editor-picker");
    editor->cancelPickerButtonPressed();
}

}  // namespace
}  // namespace peregra::test
