#include "platform/ui/TextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

#include "platform/ui/FocusRing.h"
#include "platform/ui/Keyboard.h"

namespace peregra::platform::ui {

namespace {
QPointer<TextField> firstResponder;
}  // namespace

TextField::TextField(QWidget* parent) : View(parent) { setUp(); }

TextField::TextField(const QRectF& frame, QWidget* parent) : View(parent) {
    setUp();
    setFrame(frame);
}

TextField::~TextField() {
    // The screens are not told: their observers may be going away in the same teardown. Only
    // the window takes its keyboard down.
    if (firstResponder == this) {
        firstResponder = nullptr;
        keyboard::firstResponderDestroyed();
    }
}

void TextField::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    // A field that leaves the screen (its screen covered, popped or switched away) gives the
    // keyboard up, as on the phone.
    if (!event->spontaneous() && isFirstResponder()) resignFirstResponder();
}

void TextField::setUp() {
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (changed_) changed_(*this);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { pressReturn(); });
    setFocusProxy(edit_);
    new FocusRing(*edit_);
    applyStyle();
}

std::string TextField::text() const { return edit_->text().toStdString(); }

void TextField::setText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

std::string TextField::placeholder() const { return edit_->placeholderText().toStdString(); }

void TextField::setPlaceholder(const std::string& placeholder) {
    // Assistive technology reads an unnamed field by what it asks for.
    if (edit_->accessibleName() == edit_->placeholderText())
        edit_->setAccessibleName(QString::fromStdString(placeholder));
    edit_->setPlaceholderText(QString::fromStdString(placeholder));
}

bool TextField::isSecureTextEntry() const { return edit_->echoMode() == QLineEdit::Password; }

void TextField::setSecureTextEntry(bool secure) {
    edit_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // The line edit decides anew about the input method with each echo mode.
    keepPlatformKeyboardAway();
}

void TextField::setInputView(View* view) {
    inputView_ = view;
    keepPlatformKeyboardAway();
}

void TextField::keepPlatformKeyboardAway() {
    // A field with its own input view must not bring the platform's keyboard up over it.
    edit_->setAttribute(Qt::WA_InputMethodEnabled, inputView_ == nullptr && !edit_->isReadOnly());
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    applyStyle();
}

void TextField::setTextColor(const QColor& color) {
    textColor_ = color;
    applyStyle();
}

void TextField::setFontSize(double points) {
    fontSize_ = points;
    applyStyle();
}

void TextField::tintColorDidChange() { applyStyle(); }

void TextField::applyStyle() {
    QFont font = edit_->font();
    font.setPixelSize(qRound(fontSize_));
    edit_->setFont(font);
    // Drawn with the palette, not a style sheet: the first style sheet of a process costs a
    // style of its own, and every field would be polished through it.
    QPalette colors = edit_->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, textColor_);
    colors.setColor(QPalette::Highlight, tintColor());
    colors.setColor(QPalette::HighlightedText, Qt::white);
    edit_->setPalette(colors);
    // Inside the rounded box's line, with some room either side of the text.
    const bool boxed = borderStyle_ == BorderStyle::roundedRect;
    edit_->setTextMargins(boxed ? 7 : 0, boxed ? 1 : 0, boxed ? 7 : 0, boxed ? 1 : 0);
    update();
}

void TextField::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (borderStyle_ != BorderStyle::roundedRect) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xc8, 0xc8, 0xcc), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void TextField::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    edit_->setGeometry(rect());
}

bool TextField::pressReturn() {
    if (!shouldReturn_) return false;
    auto hook = shouldReturn_;
    return hook(*this);
}

bool TextField::isFirstResponder() const { return firstResponder == this; }

TextField* TextField::currentFirstResponder() { return firstResponder.data(); }

bool TextField::becomeFirstResponder() {
    if (!isEnabled()) return false;
    if (firstResponder == this) return true;
    TextField* previous = firstResponder.data();
    firstResponder = this;
    if (!edit_->hasFocus()) edit_->setFocus(Qt::OtherFocusReason);
    if (previous != nullptr && previous->didEnd_) previous->didEnd_(*previous);
    if (didBegin_) didBegin_(*this);
    // Moving between fields posts will-show again, with the same frame, as the phone does.
    keyboard::followFirstResponder(this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (firstResponder != this) return true;
    firstResponder = nullptr;
    if (edit_->hasFocus()) edit_->clearFocus();
    if (didEnd_) didEnd_(*this);
    keyboard::followFirstResponder(nullptr);
    return true;
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            becomeFirstResponder();
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A window losing activation or a popup keeps the keyboard, as does moving
            // straight to another field (which then takes over).
            const bool toAnotherField =
                qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr &&
                qobject_cast<TextField*>(QApplication::focusWidget()->parentWidget()) != nullptr;
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toAnotherField) {
                resignFirstResponder();
            }
        }
    }
    return View::eventFilter(watched, event);
}

}  // namespace peregra::platform::ui
