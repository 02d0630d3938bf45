/*
 * Shows the profile form, collects its edits and sends them off. viewDidLoad builds the views and
 * makes this object the table's source and delegate; cellForRowAtIndexPath then builds the three
 * rows and keeps pointers to their fields, and willDisplayCell ties the date picker to the third.
 * Saving copies the fields into the shared user, sends a copy of that record and leaves without
 * waiting for the answer. The birth date is turned into the server form in the sent copy, not in
 * the shared record.
 */
#include "account/EditProfileViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "account/AccountLog.h"
#include "account/BirthDate.h"
#include "api/AccountCalls.h"
#include "model/DBUser.h"
#include "places/UserInfoTableViewCell.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
// Marked for translation here and translated by tr() when a row is made. The untranslated text
// also becomes the field's accessible name, which therefore does not change with the language.
const char* const rowTitles[] = {QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "First Name"),
                                 QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Last Name"),
                                 QT_TRANSLATE_NOOP("peregra::EditProfileViewController", "Date of Birth")};
}

EditProfileViewController::EditProfileViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {
    setTitle(tr("Edit Profile").toStdString());
}

EditProfileViewController::~EditProfileViewController() {
    // The table was given this object as data source and delegate; both are cleared so that it
    // cannot call into a destroyed controller.
    if (tableView != nullptr) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void EditProfileViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(Qt::white);
    background = new ui::ImageView(QRectF(0, 0, 390, 190), root);
    background->setAutoresizingMask(ui::flexibleWidth);
    background->setContentMode(ui::ImageView::ContentMode::scaleAspectFill);
    profileAvatar = new ui::ImageView(root);
    userName = new ui::TextField(QRectF(40, 120, 310, 40), root);
    userName->setAutoresizingMask(ui::flexibleWidth);
    userName->setTextColor(Qt::white);
    userName->setFontSize(20);
    userName->lineEdit()->setAlignment(Qt::AlignCenter);
    tableView = new ui::TableView(root);
    tableView->setObjectName(QStringLiteral("editTable"));
    tableView->setAccessibleName(QStringLiteral("Profile details"));
    userName->lineEdit()->setAccessibleName(QStringLiteral("User name"));
    // The table takes what the 190-high background picture leaves: in a root view 844 high it gets
    // 654.
    tableView->setFrame(QRectF(0, 190, root->width(), root->height() - 190));
    tableView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);

    // Created with the screen; the birth date field shows them in place of the keyboard.
    auto* picker = new ui::DatePicker(root);
    picker->hide();
    picker->setAction([this] { datePickerValueChanged(); });
    datePicker = picker;
    pickerView = new ui::PickerView(root);
    pickerView->hide();
    pickerView->setDataSource(this);
    pickerView->setDelegate(this);

    // The pickers exist by now. Showing the birth date row leads to setUpBirthDatePicker, which
    // gives up when datePicker is null.
    tableView->setDelegate(this);
    tableView->setDataSource(this);
    tableView->setTableFooterView(std::make_unique<QWidget>());
    ui::installKeyboardDismissTap(*this);
    background->setImage(ui::Image::named("Background"));
    userName->setShouldReturn([this](ui::TextField&) {
        view()->endEditing(true);
        return true;
    });
    userName->setText(user ? user->userName : "");
    // Shown but not editable: applyEdits does not read this field.
    userName->setEnabled(false);
    profileAvatar->setImage(ui::Image::named("profile_avatar"));
    profileAvatar->setFrame(QRectF(0, 0, profileRadius, profileRadius));
    // With a side of 70 the picture spans 35 to 105 vertically, clear of the user name that begins
    // at 120.
    profileAvatar->setCenter(QPointF(root->width() / 2, 70));
    profileAvatar->setAutoresizingMask(ui::flexibleLeftMargin | ui::flexibleRightMargin);
    profileAvatar->setBorderColor(Qt::white);
    profileAvatar->setBorderWidth(3);
    // Half the side of the square, 35 for a side of 70, rounds the picture into a circle.
    profileAvatar->setCornerRadius(profileRadius / 2.0);
    profileAvatar->setClipsToBounds(true);

    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::makeSystem(
        ui::BarButtonItem::SystemItem::cancel, [this](ui::BarButtonItem&) { cancelButtonPressed(); }));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::makeTitle(tr("Save").toStdString(), ui::BarButtonItem::Style::done,
                                     [this](ui::BarButtonItem&) { saveButtonPressed(); }));
}

void EditProfileViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The default look of the bar: no background picture, no shadow picture.
    if (ui::NavigationController* stack = navigationController()) {
        stack->navigationBar().setBackgroundImage(std::nullopt);
        stack->navigationBar().setShadowImage(std::nullopt);
    }
}

int EditProfileViewController::numberOfRowsInSection(ui::TableView&, int) { return 3; }

double EditProfileViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return UserInfoTableViewCell::height;
}

std::unique_ptr<ui::TableViewCell> EditProfileViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                    ui::IndexPath indexPath) {
    auto cell = std::make_unique<UserInfoTableViewCell>();
    // A row outside 0 to 2 is pulled to the nearest one, so that rowTitles is not read past its
    // ends; row 5 would be built as the birth date row.
    const int row = std::clamp(indexPath.row, 0, 2);
    cell->ui.title->setText(tr(rowTitles[row]));
    ui::TextField* field = cell->ui.property;
    field->lineEdit()->setAccessibleName(QString::fromLatin1(rowTitles[row]));
    if (row == 0) {
        // The fields live in the cell, while the members are QPointers that turn null when a field
        // is deleted; the other methods test them for that reason.
        firstName = field;
        if (user && user->name) field->setText(*user->name);
    } else if (row == 1) {
        lastName = field;
        if (user && user->surname) field->setText(*user->surname);
    } else {
        birthDate = field;
        if (user && user->birthDate) {
            // The shared record takes the display form as the row is shown, saved or not; a
            // text in neither form is shown as it is.
            const std::string shown = birthDate::shown(*user->birthDate);
            user->birthDate = shown;
            field->setText(shown);
        }
    }
    return cell;
}

void EditProfileViewController::willDisplayCell(ui::TableView&, ui::TableViewCell&, ui::IndexPath indexPath) {
    // Relies on cellForRowAtIndexPath having stored the birth date field; without it
    // setUpBirthDatePicker does nothing.
    if (indexPath.row == 2) setUpBirthDatePicker();
}

// Runs each time the birth date row is about to be shown, so it has to bear repetition. The
// toolbar is made once; its items, the latest day (today) and the opening day are set anew, and
// the picker and toolbar are attached to the field of the newest cell.
void EditProfileViewController::setUpBirthDatePicker() {
    if (birthDate == nullptr || datePicker == nullptr) return;
    if (toolbar_ == nullptr) {
        toolbar_ = new ui::Toolbar(view());
        toolbar_->hide();
    }
    toolbar_->setItems(
        {ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::done,
                                       [this](ui::BarButtonItem&) { doneButtonPressed(); }),
         ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::flexibleSpace),
         ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::cancel,
                                       [this](ui::BarButtonItem&) { cancelPickerButtonPressed(); })});
    toolbar_->sizeToFit();
    birthDate->setInputView(datePicker);
    birthDate->setInputAccessoryView(toolbar_);
    datePicker->setMaximumDate(QDate::currentDate());
    // The picker opens on the day the field holds, when it names one.
    if (const auto day = birthDate::fromDisplay(birthDate->text())) datePicker->setDate(*day);
}

// Ending the edit is enough, since datePickerValueChanged has already written a picked day into
// the field.
void EditProfileViewController::doneButtonPressed() { view()->endEditing(true); }

void EditProfileViewController::cancelPickerButtonPressed() {
    // Goes back to the birth date held in the user, which Done does not change; without one the
    // field is emptied.
    if (birthDate != nullptr) birthDate->setText(user && user->birthDate ? *user->birthDate : "");
    view()->endEditing(true);
}

void EditProfileViewController::datePickerValueChanged() {
    // The display form, which the row reads back: the chosen day stays readable whatever the
    // locale's own medium style looks like.
    if (birthDate != nullptr && datePicker != nullptr)
        birthDate->setText(birthDate::displayText(datePicker->date()));
}

// An empty name field leaves the stored name as it was, so a name can be replaced here but not
// cleared; the birth date is copied even when its text is empty. A field whose row was not built,
// or is gone, is skipped. The record is shared, so its other holders see the edits before the
// server has answered.
void EditProfileViewController::applyEdits() {
    if (!user) return;
    if (firstName != nullptr && !firstName->text().empty()) user->name = firstName->text();
    if (lastName != nullptr && !lastName->text().empty()) user->surname = lastName->text();
    if (birthDate != nullptr) user->birthDate = birthDate->text();
}

// The edits must be applied before the record is copied for sending. Without a user nothing is
// sent, but the screen is still left.
void EditProfileViewController::saveButtonPressed() {
    applyEdits();
    if (user) {
        // The server keeps the birth date in its own form; the screens keep the display form.
        DBUser sent = *user;
        if (sent.birthDate) sent.birthDate = birthDate::forServer(*sent.birthDate);
        // The answer may come after the editor has closed: only a failure is still worth a line.
        QPointer<EditProfileViewController> self(this);
        sendProfileEdit(services_->http, services_->settings.routeServer, sent,
                        [self](CallOutcome<std::shared_ptr<DBUser>> outcome) {
                            // A success that brings no record takes the failure branch too and is
                            // logged.
                            if (outcome.succeeded() && outcome.value) {
                                if (EditProfileViewController* editor = self.data())
                                    editor->user = *outcome.value;
                            } else {
                                platform::foundation::diagnostic(lcAccount(), QtWarningMsg,
                                                                 "Error: " + outcome.description);
                            }
                        });
    }
    performSegue(profileSegue);
}

// applyEdits is not called, so what was typed does not reach the user.
void EditProfileViewController::cancelButtonPressed() { performSegue(profileSegue); }

int EditProfileViewController::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

int EditProfileViewController::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(sexOptions.size());
}

std::string EditProfileViewController::titleForRow(ui::PickerView&, int row, int) {
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index. A row
    // outside the list gets an empty title.
    return row >= 0 && static_cast<std::size_t>(row) < sexOptions.size()
               ? tr(sexOptions[static_cast<std::size_t>(row)].c_str()).toStdString()
               : "";
}

void EditProfileViewController::didSelectRow(ui::PickerView&, int row, int) {
    if (sex != nullptr) sex->setText(titleForRow(*pickerView, row, 0));
}

}  // namespace peregra
