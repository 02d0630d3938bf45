// The profile editor: the three rows, the birth date's display form, the date picker with its
// toolbar, and save and cancel back to the profile.
#include "AccountTestEnvironment.h"

#include "account/EditProfileViewController.h"
#include "model/DBUser.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "support/ScopedEnvironment.h"

namespace peregra::test {
namespace {

// Opens the editor by way of a real sign-in and the profile's edit button, so the user record
// under test is the one parsed from the server's answer and shared with the profile screen.
class EditProfileTest : public AccountTest {
protected:
    // Signs in as a user whose stored birth date is `birthDate` and opens the editor.
    void openEditor(const std::optional<std::string>& birthDate) {
        nlohmann::json extra = {
            {"name", "Ann"}, {"surname", "Lee"}, {"email", "ann@example.org"}, {"sex", "Female"}};
        // Without a value the key is left out altogether, which is a different case from an empty
        // string.
        if (birthDate) extra["birthDate"] = *birthDate;
        signIn("editor-token", profileJson("ann", nlohmann::json::array({place("1", "Gorky Park")}), extra));
        screen = profile();
        ASSERT_NE(screen, nullptr);
        screen->editButtonPressed();
        editor =
            dynamic_cast<EditProfileViewController*>(screen->navigationController()->topViewController());
        ASSERT_NE(editor, nullptr);
        drainEvents();
        // The text fields belong to the table's rows and can be used only once those are built,
        // hence the drained events before this check.
        ASSERT_NE(editor->birthDate, nullptr) << "the rows are shown";
    }
    bool backOnProfile() const { return screen->navigationController()->topViewController() == screen; }

    // A zone behind UTC exposes date shifts: midnight on 28 Feb read as UTC would show as 27 Feb
    // in Los Angeles. The fixed locale keeps month names such as "Feb" independent of the machine.
    ProcessZoneAndLocale zone{"America/Los_Angeles", QLocale(QLocale::English, QLocale::UnitedStates)};
    // Both pointers belong to the running application; openEditor() sets them anew after each
    // start.
    ProfileViewController* screen = nullptr;
    EditProfileViewController* editor = nullptr;
};

TEST_F(EditProfileTest, ShowsTheThreeRowsAndTheServersBirthDateInTheDisplayFormEvenWhenCancelled) {
    openEditor("1990-02-28T00:00:00");
    // Editor and profile hold the same user object, so what the editor writes shows on the profile
    // without being passed back.
    EXPECT_EQ(editor->user, screen->user());
    EXPECT_EQ(editor->tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(editor->userName->text(), "ann");
    EXPECT_FALSE(editor->userName->isEnabled());
    EXPECT_EQ(editor->firstName->text(), "Ann");
    EXPECT_EQ(editor->lastName->text(), "Lee");
    EXPECT_EQ(editor->birthDate->text(), "28 Feb 1990");
    // Opening the editor already rewrites the date in the shared record, before anything is saved.
    // The check after the cancel expects that form to stay.
    EXPECT_EQ(screen->user()->birthDate, "28 Feb 1990");

    // The count taken before the cancel shows afterwards that cancelling sent no request.
    const std::size_t before = server.requestCount();
    editor->navigationItem().leftBarButtonItem()->trigger();  // cancel
    drainEvents();
    EXPECT_TRUE(backOnProfile());
    EXPECT_EQ(screen->user()->birthDate, "28 Feb 1990");
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(EditProfileTest, ABirthDateInTheDisplayFormOrInNeitherFormIsShownAsItIs) {
    // One date already in display form, one text that is no date and one empty string: none may be
    // reformatted or dropped.
    for (const char* stored : {"3 Mar 1985", "sometime in spring", ""}) {
        SCOPED_TRACE(stored);
        openEditor(std::string(stored));
        EXPECT_EQ(editor->birthDate->text(), stored);
        EXPECT_EQ(screen->user()->birthDate, stored);
        editor->cancelButtonPressed();
        drainEvents();
        // Each round signs in with a different profile and therefore needs a fresh application.
        stop();
    }
}

TEST_F(EditProfileTest, SaveWritesTheEditsAndReturnsAtOnceSendingTheWholeRecordWithTheServersDate) {
    openEditor("1990-02-28T00:00:00");
    server.answerTarget("/api/profile/edit", StubAnswer::json(profileJson("ann")));
    // With the answer held back, the checks after the save can only see what the editor itself
    // wrote, not a record returned by the server.
    server.hold("/api/profile/edit");
    editor->firstName->setText("");
    editor->lastName->setText("Smith");
    editor->birthDate->becomeFirstResponder();
    // A pick goes straight into the field, while the user record changes only on save.
    ASSERT_TRUE(editor->datePicker->userPick(QDate(1991, 7, 4)));
    EXPECT_EQ(editor->birthDate->text(), "4 Jul 1991");
    // Counted just before the save, so exactly one more request has to be the edit, and the last
    // one recorded is the one to inspect.
    const std::size_t before = server.requestCount();

    editor->navigationItem().rightBarButtonItem()->trigger();  // save
    EXPECT_TRUE(backOnProfile()) << "without waiting for the answer";
    const std::shared_ptr<DBUser> user = screen->user();
    EXPECT_EQ(user->name, "Ann") << "an empty field keeps the name";
    EXPECT_EQ(user->surname, "Smith");
    EXPECT_EQ(user->birthDate, "4 Jul 1991");

    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == before + 1; }));
    const StubRequest request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/profile/edit");
    EXPECT_EQ(request.header("Authorization"), "Bearer editor-token");
    const nlohmann::json body = nlohmann::json::parse(request.body);
    // The field's "4 Jul 1991" goes back to the server's form with a midnight time, and the Los
    // Angeles zone must not move the day.
    EXPECT_EQ(body["birthDate"], "1991-07-04T00:00:00");
    EXPECT_EQ(body["name"], "Ann");
    EXPECT_EQ(body["surname"], "Smith");
    // The token travels in the body as well as in the Authorization header.
    EXPECT_EQ(body["token"], "editor-token");
    EXPECT_EQ(body["userName"], "ann");
    // The editor has no rows for the email and the sex, so their presence shows that the whole
    // record is sent and not just the edited fields.
    EXPECT_EQ(body["email"], "ann@example.org");
    EXPECT_EQ(body["sex"], "Female");
    EXPECT_EQ(body["places"].size(), 1U);
    EXPECT_TRUE(body["routes"].is_array());
    // Lets the held answer go before the application is taken down.
    server.release();
}

TEST_F(EditProfileTest, AnEmptyBirthDateFieldSavesTheEmptyText) {
    openEditor("1990-02-28T00:00:00");
    // Unlike an empty first name, which keeps the old value, an empty birth date is an edit in its
    // own right and overwrites the stored one.
    editor->birthDate->setText("");
    editor->saveButtonPressed();
    EXPECT_EQ(screen->user()->birthDate, "");
    // The sign-in has already made requests, so back() has an element; the wait is for the edit to
    // become the latest.
    ASSERT_TRUE(waitUntil([&] { return server.requests().back().target == "/api/profile/edit"; }));
    EXPECT_EQ(nlohmann::json::parse(server.requests().back().body)["birthDate"], "");
}

TEST_F(EditProfileTest, ThePickersCancelShowsTheStoredDateAgain) {
    openEditor("1990-02-28T00:00:00");
    editor->birthDate->becomeFirstResponder();
    ui::DatePicker* picker = editor->datePicker;
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible()) << "the picker stands in for the keyboard";
    // The picker stops at today, so it offers no birth date in the future.
    EXPECT_EQ(picker->maximumDate(), QDate::currentDate());
    ASSERT_TRUE(picker->userPick(QDate(2001, 1, 2)));
    EXPECT_EQ(editor->birthDate->text(), "2 Jan 2001");

    auto* toolbar = dynamic_cast<ui::Toolbar*>(editor->birthDate->inputAccessoryView());
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->items().size(), 3U);
    // The flexible space is an item too, so Done is item 0 and Cancel is item 2.
    EXPECT_EQ(toolbar->items()[1]->systemItem(), ui::BarButtonItem::SystemItem::flexibleSpace);
    QTest::mouseClick(toolbar->buttonForItem(2)->qButton(), Qt::LeftButton);  // cancel
    // The text comes from the user record, which the pick of 2 Jan 2001 did not touch.
    EXPECT_EQ(editor->birthDate->text(), "28 Feb 1990");
    EXPECT_EQ(screen->user()->birthDate, "28 Feb 1990");
    EXPECT_FALSE(editor->birthDate->isFirstResponder());
    EXPECT_FALSE(picker->isVisible());

    // Done keeps the chosen day in the field.
    editor->birthDate->becomeFirstResponder();
    // The cancel discarded the first pick, so the day is picked again before Done is tried.
    ASSERT_TRUE(picker->userPick(QDate(2001, 1, 2)));
    QTest::mouseClick(toolbar->buttonForItem(0)->qButton(), Qt::LeftButton);
    EXPECT_EQ(editor->birthDate->text(), "2 Jan 2001");
    EXPECT_FALSE(editor->birthDate->isFirstResponder());
}

}  // namespace
}  // namespace peregra::test
