/*
 * Declares the screen behind the profile form. One object is controller, table source and picker
 * source at once, so the questions of those views are answered where the edited record is held.
 * Views made with the screen and living as long as it are mostly plain pointers; fields inside
 * table cells are QPointers, because cells may go away earlier. The user should be set before the
 * view loads, as both viewDidLoad and the rows read it.
 */
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {
class DatePicker;
class ImageView;
class TextField;
class Toolbar;
}  // namespace peregra::platform::ui

namespace peregra {

struct AppServices;
struct DBUser;

// Edits the signed-in user's first name, last name and birth date (a date picker with a done
// and cancel toolbar in place of the keyboard), writes them into the shared user and sends the
// whole record to the server; save and cancel both go back with "profileSegue".
class EditProfileViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::PickerViewDataSource,
                                  public platform::ui::PickerViewDelegate {
    Q_OBJECT

public:
    static constexpr const char* profileSegue = "profileSegue";

    explicit EditProfileViewController(std::shared_ptr<const AppServices> services);
    ~EditProfileViewController() override;

    // Shared, not copied: saving writes into the record itself, and a successful answer then
    // points this member at the record the server returned. It may be null, which leaves the
    // fields empty and sends nothing.
    std::shared_ptr<DBUser> user;
    platform::ui::ImageView* background = nullptr;
    platform::ui::ImageView* profileAvatar = nullptr;
    platform::ui::TextField* userName = nullptr;
    platform::ui::TableView* tableView = nullptr;
    // This field and the next two are set when cellForRowAtIndexPath builds their rows. They are
    // null before that and after the cell is deleted, so test them before use.
    QPointer<platform::ui::TextField> firstName;
    QPointer<platform::ui::TextField> lastName;
    QPointer<platform::ui::TextField> birthDate;
    QPointer<platform::ui::TextField> sex;
    QPointer<platform::ui::DatePicker> datePicker;
    QPointer<platform::ui::PickerView> pickerView;
    // Used as the side of the avatar's square; the corners are rounded by half of it, 35.
    int profileRadius = 70;
    // Untranslated texts, in the order of the picker's rows; titleForRow translates one when it is
    // asked for.
    const std::vector<std::string> sexOptions{
        QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Not Set"),
        QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Male"),
        QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Female"),
        QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Other")};

    void doneButtonPressed();
    void cancelPickerButtonPressed();
    void datePickerValueChanged();
    void saveButtonPressed();
    void cancelButtonPressed();
    void setUpBirthDatePicker();

    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
    double heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                   platform::ui::IndexPath indexPath) override;
    void willDisplayCell(platform::ui::TableView& tableView, platform::ui::TableViewCell& cell,
                         platform::ui::IndexPath indexPath) override;

    int numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    int numberOfRowsInComponent(platform::ui::PickerView& pickerView, int component) override;
    std::string titleForRow(platform::ui::PickerView& pickerView, int row, int component) override;
    void didSelectRow(platform::ui::PickerView& pickerView, int row, int component) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Copies the fields into the user; saveButtonPressed runs it before it takes the copy to send.
    void applyEdits();

    // Made by setUpBirthDatePicker on its first full run and reused after that.
    QPointer<platform::ui::Toolbar> toolbar_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
