/*
 * Runs a search from a text field with a cancel button and reports it to an updater. Editing the
 * field, pressing cancel and tapping the veil lead to setActive, which switches the button, clears
 * the text on leaving, makes or drops the veil and then notifies the updater. Typed text skips
 * that path and notifies directly. The bar only lays out its parts and remembers whether it ever
 * had text.
 */
#include "platform/ui/SearchController.h"

#include <QLineEdit>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace peregra::platform::ui {

namespace {
constexpr double kMargin = 8;
constexpr double kCancelWidth = 64;
}  // namespace

SearchBar::SearchBar(QWidget* parent) : View(parent) {
    setObjectName("searchBar");
    setBackgroundColor(QColor(247, 247, 247));
    field_ = new TextField(this);
    field_->setBorderStyle(TextField::BorderStyle::roundedRect);
    // Searching starts when the user taps the field or Tab reaches it, never because the window
    // gave it the focus (the window keeps it, FocusOrder.h).
    cancel_ = new Button(this);
    cancel_->setTitle(tr("Cancel").toStdString());
    cancel_->hide();
    setSize(390, static_cast<int>(height));
    layoutParts();
}

SearchBar::~SearchBar() = default;

std::optional<std::string> SearchBar::text() const {
    // An empty field counts as no text only until text is first set or typed; after that, erasing
    // it gives an empty string.
    if (!hasText_ && field_->text().empty()) return std::nullopt;
    return field_->text();
}

void SearchBar::setText(const std::string& text) {
    hasText_ = true;
    field_->setText(text);
}

std::string SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

void SearchBar::sizeToFit() { setSize(width(), static_cast<int>(height)); }

void SearchBar::setShowsCancelButton(bool shows) {
    cancel_->setHidden(!shows);
    layoutParts();
}

void SearchBar::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutParts();
}

void SearchBar::layoutParts() {
    const double w = width();
    const double cancel = cancel_->isHidden() ? 0 : kCancelWidth;
    // Here `height` is the bar's constant 44, not the widget's current height, so both parts are
    // 30 high. At width 390 the field is 374 wide, or 310 with the cancel button, which then
    // starts at 318.
    field_->setFrame(QRectF(kMargin, 7, std::max(0.0, w - 2 * kMargin - cancel), height - 14));
    cancel_->setFrame(QRectF(w - kMargin - cancel, 7, cancel, height - 14));
}

SearchController::SearchController() : bar_(new SearchBar), barGuard_(bar_) {
    TextField& field = bar_->textField();
    field.setEditingDidBeginAction([this](TextField&) { setActive(true); });
    field.setEditingChangedAction([this](TextField&) { textChanged(); });
    field.setShouldReturn([this](TextField&) {
        if (SearchBarDelegate* delegate = bar_->delegate()) delegate->searchBarSearchButtonClicked(*bar_);
        return true;
    });
    bar_->cancelButton().setAction([this] {
        // The delegate hears of the cancel first, while the search text is still in the field;
        // setActive then clears it.
        if (SearchBarDelegate* delegate = bar_->delegate()) delegate->searchBarCancelButtonClicked(*bar_);
        setActive(false);
    });
}

SearchController::~SearchController() {
    delete barGuard_.data();
    delete veil_.data();
}

void SearchController::textChanged() {
    bar_->hasText_ = true;
    notify();
}

void SearchController::notify() {
    if (updater_ != nullptr) updater_->updateSearchResults(*this);
}

void SearchController::setActive(bool active) {
    // Repeated calls with the same state stop here, so the updater is not notified again and an
    // inactive search keeps its text.
    if (active == active_) return;
    active_ = active;
    bar_->setShowsCancelButton(active);
    if (!active) {
        // Leaving the search clears it, as "Cancel" does.
        bar_->textField().setText("");
        bar_->textField().resignFirstResponder();
    }
    // The veil is settled before the updater runs, so dimmingView already matches the new state
    // there.
    updateVeil();
    notify();
}

void SearchController::setObscuresBackgroundDuringPresentation(bool obscures) {
    obscuresBackground_ = obscures;
    updateVeil();
}

View* SearchController::dimmingView() const { return veil_.data(); }

void SearchController::updateVeil() {
    const bool shows = active_ && obscuresBackground_;
    if (shows && !veil_) {
        veil_ = new View;  // owned here until the navigation controller gives it a Qt parent
        veil_->setObjectName("searchDimmingView");
        veil_->setBackgroundColor(QColor(0, 0, 0, 102));
        veil_->addTapGestureRecognizer([this] { setActive(false); });
    } else if (!shows && veil_) {
        veil_->hide();
        // A tap on the veil gets here from the veil's own handler, so deletion waits for the event
        // loop. Clearing the pointer makes dimmingView null at once.
        veil_->deleteLater();
        veil_ = nullptr;
    }
    // Emitted even when the veil stays as it was, since setActive has also changed the bar.
    emit presentationChanged();
}

}  // namespace peregra::platform::ui
