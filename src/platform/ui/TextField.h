#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "platform/ui/View.h"

class QLineEdit;

namespace peregra::platform::ui {

// A one-line text entry on a QLineEdit. Taking focus makes it the first responder, which
// brings up the keyboard (see Keyboard.h); giving focus up dismisses the keyboard unless focus
// moves straight to another text field.
class TextField : public View {
    Q_OBJECT

public:
    enum class BorderStyle { none, roundedRect };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QRectF& frame, QWidget* parent = nullptr);
    ~TextField() override;

    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    // A hint of what the field holds ("username", "password", ...); kept for the platform's
    // vocabulary and shown nowhere.
    const std::string& textContentType() const { return textContentType_; }
    void setTextContentType(const std::string& type) { textContentType_ = type; }
    void setBorderStyle(BorderStyle style);
    void setTextColor(const QColor& color);
    void setFontSize(double points);

    // Shown by the window instead of the keyboard while this field has the focus (a date
    // picker, say; the platform's keyboard then stays away), and a bar above it (a toolbar); not
    // owned: the window holds them while they are shown and then gives them back to their parent.
    View* inputView() const { return inputView_.data(); }
    void setInputView(View* view);
    View* inputAccessoryView() const { return inputAccessoryView_.data(); }
    void setInputAccessoryView(View* view) { inputAccessoryView_ = view; }

    // The field that Return moves to (the form's next field); not owned.
    TextField* nextField() const { return nextField_.data(); }
    void setNextField(TextField* field) { nextField_ = field; }

    // Asked when the user presses Return; returns whether the key press is accepted. Without a
    // hook nothing happens.
    void setShouldReturn(std::function<bool(TextField&)> hook) { shouldReturn_ = std::move(hook); }
    // Pressing Return as the user does.
    bool pressReturn();
    void setEditingDidBeginAction(std::function<void(TextField&)> action) { didBegin_ = std::move(action); }
    void setEditingChangedAction(std::function<void(TextField&)> action) { changed_ = std::move(action); }
    void setEditingDidEndAction(std::function<void(TextField&)> action) { didEnd_ = std::move(action); }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The text field that has the keyboard, if any.
    static TextField* currentFirstResponder();

    QLineEdit* lineEdit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void tintColorDidChange() override;

private:
    void setUp();
    void applyStyle();
    void keepPlatformKeyboardAway();

    QLineEdit* edit_ = nullptr;
    QPointer<TextField> nextField_;
    QPointer<View> inputView_;
    QPointer<View> inputAccessoryView_;
    std::function<bool(TextField&)> shouldReturn_;
    std::function<void(TextField&)> didBegin_;
    std::function<void(TextField&)> changed_;
    std::function<void(TextField&)> didEnd_;
    std::string textContentType_;
    BorderStyle borderStyle_ = BorderStyle::none;
    QColor textColor_ = Qt::black;
    double fontSize_ = 17;
};

}  // namespace peregra::platform::ui
