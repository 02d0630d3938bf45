/*
 * Keeps a scrolling form usable while the keyboard is up. When a field begins editing, it is
 * remembered together with the scroll offset; the keyboard notifications then grow the content,
 * scroll the field clear of the keyboard and undo both when it hides. keyboardHeight tells the two
 * states apart: it holds a value while the content is grown and is empty otherwise. viewDidLoad
 * has to run before fields are added, because it makes the contentView they are placed in.
 */
#include "account/LoginSignUpViewController.h"

#include <QRectF>

#include "platform/ui/Button.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
constexpr double keyboardAnimation = 0.3;
}

LoginSignUpViewController::LoginSignUpViewController() = default;

LoginSignUpViewController::~LoginSignUpViewController() = default;

void LoginSignUpViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(Qt::white);
    scrollView = new ui::ScrollView(root);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrame(root->bounds());
    scrollView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    contentView = scrollView->contentView();
    constraintContentHeight =
        new ui::LayoutConstraint(*contentView, ui::LayoutConstraint::Attribute::height, formHeight);
    topLogo = new ui::ImageView(QRectF(145, 60, 100, 100), contentView);
    topLogo->setImage(ui::Image::named("tab_map"));
    topLogo->setTintColor(QColor(125, 178, 8));
    ui::addTapOutsideTextFields(*contentView, [this] { returnTextView(); });
    startObservingKeyboard();
}

void LoginSignUpViewController::startObservingKeyboard() {
    // Both viewDidLoad and viewWillAppear come here, and a filled list means that the form is
    // already registered. viewWillDisappear empties the list, so the next appearance registers
    // anew.
    if (!keyboardObservations_.empty()) return;
    auto& center = ui::NotificationCenter::defaultCenter();
    keyboardObservations_.push_back(center.addObserver(
        ui::keyboard::willShowNotification, [this](const ui::Notification& n) { keyboardWillShow(n); }));
    keyboardObservations_.push_back(center.addObserver(
        ui::keyboard::didShowNotification, [this](const ui::Notification& n) { keyboardDidShow(n); }));
    keyboardObservations_.push_back(center.addObserver(
        ui::keyboard::willHideNotification, [this](const ui::Notification& n) { keyboardWillHide(n); }));
}

void LoginSignUpViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // A form that comes back (the log-in after a log-out) keeps its keyboard handling.
    startObservingKeyboard();
}

void LoginSignUpViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    keyboardObservations_.clear();
}

void LoginSignUpViewController::adoptField(ui::TextField& field) {
    field.setEditingDidBeginAction([this](ui::TextField& began) { textFieldShouldBeginEditing(began); });
    field.setShouldReturn([this](ui::TextField& returned) {
        // A field without a next one ends the chain. With no main button, or a disabled one,
        // Return there just gives up the focus.
        const bool last = returned.nextField() == nullptr;
        const bool accepted = textFieldShouldReturn(returned);
        // Editing has ended by now, and the button has followed the fields.
        if (ui::Button* button = last ? mainButton() : nullptr; button != nullptr && button->isEnabled()) {
            button->sendAction();
        }
        return accepted;
    });
}

ui::TextField* LoginSignUpViewController::addFormField(double y, const std::string& placeholder) {
    auto* field = new ui::TextField(QRectF(40, y, 310, 40), contentView);
    field->setBorderStyle(ui::TextField::BorderStyle::roundedRect);
    field->setPlaceholder(placeholder);
    adoptField(*field);
    return field;
}

// Replaces the resizing mask of the views that are direct children of the content at this moment;
// a piece added later keeps its own. With both side margins flexible and the width fixed, the
// spare width is shared between the two sides.
void LoginSignUpViewController::keepColumnCentred() {
    for (ui::View* piece : contentView->subviews()) {
        piece->setAutoresizingMask(ui::flexibleLeftMargin | ui::flexibleRightMargin);
    }
}

bool LoginSignUpViewController::textFieldShouldBeginEditing(ui::TextField& field) {
    activeField = &field;
    lastOffset = scrollView->contentOffset();
    return true;
}

bool LoginSignUpViewController::textFieldShouldReturn(ui::TextField& field) {
    moveFocus(field.nextField());
    return true;
}

void LoginSignUpViewController::moveFocus(ui::TextField* next) {
    if (ui::TextField* active = activeField.data()) active->resignFirstResponder();
    // Set before the next field takes the focus, so that a keyboard notification caused by that
    // already finds the field to keep visible.
    activeField = next;
    if (next != nullptr) next->becomeFirstResponder();
}

void LoginSignUpViewController::returnTextView() {
    if (ui::TextField* active = activeField.data()) {
        active->resignFirstResponder();
        activeField = nullptr;
    }
}

void LoginSignUpViewController::keyboardWillShow(const ui::Notification& notification) {
    keyboardShown(notification);
}

void LoginSignUpViewController::keyboardDidShow(const ui::Notification& notification) {
    keyboardShown(notification);
}

// Serves both will-show and did-show; the first call that gets a frame and an active field does
// the work. The height is stored after those checks, so a will-show that came too early leaves the
// job to the did-show.
void LoginSignUpViewController::keyboardShown(const ui::Notification& notification) {
    if (keyboardHeight) return;  // the did-show after a will-show
    const QRectF frame = ui::keyboard::frameEnd(notification);
    if (frame.isNull()) return;
    ui::TextField* active = activeField.data();
    if (active == nullptr) return;
    const double height = frame.height();
    keyboardHeight = height;
    ui::View::animate(keyboardAnimation, [this, height] {
        // Added to the present height, not set outright, so that keyboardWillHide can subtract the
        // same amount: 844 grows to 1180 for a keyboard of 336 and shrinks back to 844.
        constraintContentHeight->setConstant(constraintContentHeight->constant() + height);
    });
    const QRectF field = active->frame();
    // The keyboard's height less the room below the field. With a view 844 high, a keyboard of 336
    // and a 40-high field at 600, the room is 204 and the overlap 132; scrolling to 142 leaves a
    // gap of 10. A field at 296 gives -172 and needs no scrolling.
    const double overlap = height - (scrollView->frame().height() - field.y() - field.height());
    if (overlap < 0) return;
    const double x = lastOffset ? lastOffset->x() : 0;
    ui::View::animate(keyboardAnimation,
                      [this, x, overlap] { scrollView->setContentOffset(QPointF(x, overlap + 10)); });
}

void LoginSignUpViewController::keyboardWillHide(const ui::Notification&) {
    if (scrollView == nullptr || constraintContentHeight == nullptr || !keyboardHeight) return;
    // Copied out because keyboardHeight is reset below, which lets the next keyboard be handled;
    // the animation works with its own copy.
    const double height = *keyboardHeight;
    ui::View::animate(keyboardAnimation, [this, height] {
        constraintContentHeight->setConstant(constraintContentHeight->constant() - height);
        scrollView->setContentOffset(lastOffset.value_or(QPointF()));
    });
    keyboardHeight.reset();
}

}  // namespace peregra
