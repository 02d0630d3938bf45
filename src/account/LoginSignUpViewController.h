#pragma once

#include <QPointF>
#include <QPointer>
#include <optional>
#include <string>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {
class Button;
class ImageView;
class LayoutConstraint;
class ScrollView;
class TextField;
class View;
}  // namespace peregra::platform::ui

namespace peregra {

// The base of the log-in and sign-up forms: a form that scrolls inside `scrollView`, keeps the
// edited field above the keyboard by growing its content by the keyboard's height, and moves
// the focus along the fields' `nextField` chain on Return; Return in the last field of the chain
// then presses the form's main button when it is enabled. Subclasses put their controls into
// `contentView` and hand each text field to adoptField.
class LoginSignUpViewController : public platform::ui::ViewController {
    Q_OBJECT

public:
    LoginSignUpViewController();
    ~LoginSignUpViewController() override;

    platform::ui::ImageView* topLogo = nullptr;
    platform::ui::ScrollView* scrollView = nullptr;
    platform::ui::View* contentView = nullptr;
    platform::ui::LayoutConstraint* constraintContentHeight = nullptr;
    QPointer<platform::ui::TextField> activeField;
    std::optional<QPointF> lastOffset;
    std::optional<double> keyboardHeight;

    // The field becomes the active one; the scroll offset is kept to go back to.
    virtual bool textFieldShouldBeginEditing(platform::ui::TextField& field);
    // Return moves the focus to the field's next one (none: the focus leaves the form).
    virtual bool textFieldShouldReturn(platform::ui::TextField& field);
    // The tap on the form's background: the active field gives up the focus.
    void returnTextView();

    void keyboardWillShow(const platform::ui::Notification& notification);
    void keyboardDidShow(const platform::ui::Notification& notification);
    void keyboardWillHide(const platform::ui::Notification& notification);

    // The active field gives up the focus, then `next` (if any) takes it.
    void moveFocus(platform::ui::TextField* next);

protected:
    // Makes the scroll view and the form's content; subclasses build their controls after it.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Connects the field's begin-editing and Return to this form.
    void adoptField(platform::ui::TextField& field);
    // The button that Return in the last field presses (none by default).
    virtual platform::ui::Button* mainButton() const { return nullptr; }
    // A rounded field of the form's column at `y` in the content, adopted.
    platform::ui::TextField* addFormField(double y, const std::string& placeholder);
    // The form is a column of the phone's width: its pieces keep to the middle of a wider or
    // narrower window. Called once the subclass has placed them.
    void keepColumnCentred();
    // The height of the form's content before any keyboard adjustment.
    static constexpr double formHeight = 844;

private:
    void keyboardShown(const platform::ui::Notification& notification);
    void startObservingKeyboard();

    std::vector<platform::ui::NotificationCenter::Observation> keyboardObservations_;
};

}  // namespace peregra
