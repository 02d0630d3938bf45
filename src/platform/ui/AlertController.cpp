/*
 * Builds alerts and action sheets, lays them out by hand and runs the chosen action. loadView
 * creates the panels and labels, rebuildButtons makes one button per action, and layoutAlert
 * computes all frames from the texts, the caller's controls and the host's size.
 * placeInPresentation puts a backdrop and the alert into the host and takes the focus, which
 * viewWillDisappear gives back. Button taps, default and cancel presses and taps outside all end
 * in actionTapped, where closing_ lets just one of them through. actions_ and buttons_ are matched
 * by index.
 */
#include "platform/ui/AlertController.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {

namespace {
// Kept free at both sides of a sheet and between its two panels.
constexpr double sheetMargin = 8;
constexpr double sheetBottom = 34;  // the phone's bottom safe area
constexpr double alertButtonHeight = 44;
constexpr double sheetButtonHeight = 57;
constexpr double padding = 16;
const QColor separatorColor(0, 0, 0, 40);
const QColor destructiveColor(255, 59, 48);

// Behind the alert: dims the window and takes the taps that miss the alert.
class Backdrop : public View {
public:
    Backdrop(QWidget* parent, std::function<void()> tapped) : View(parent), tapped_(std::move(tapped)) {
        setObjectName(QStringLiteral("alertBackdrop"));
        setBackgroundColor(QColor(0, 0, 0, 80));
    }

protected:
    // The press is accepted so that it does not travel up to the host, and so that the matching
    // release arrives here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (tapped_) tapped_();
    }

private:
    std::function<void()> tapped_;
};

// The alert's root: its own parts are laid out by the controller; anything else added to it
// is one of the caller's controls.
class AlertView : public View {
public:
    explicit AlertView(std::function<void()> relayout) : relayout_(std::move(relayout)) {}

protected:
    void childEvent(QChildEvent* event) override {
        View::childEvent(event);
        // A control added later is laid out with the rest once it has its frame.
        if ((event->added() || event->removed()) && relayout_ && !pending_) {
            // Several children added in one go cause one relayout: the first sets the flag, and
            // the others find it set.
            pending_ = true;
            // The view is the context of the queued call, so Qt drops the call if the view is
            // deleted before the event loop gets to it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the relayout, so a child that is added during it can queue
                    // the next one.
                    pending_ = false;
                    relayout_();
                },
                Qt::QueuedConnection);
        }
    }
    // Taps on the alert beside its controls end here and do not pass up to the host.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> relayout_;
    bool pending_ = false;
};
}  // namespace

// One row or half row of an alert, painted entirely here. The separators are part of the button,
// so they move with it when the alert is laid out again.
class AlertController::ActionButton : public QAbstractButton {
public:
    ActionButton(const AlertAction& action, bool sheet, bool separatorAbove, bool separatorLeft,
                 QWidget* parent)
        : QAbstractButton(parent),
          style_(action.style),
          sheet_(sheet),
          separatorAbove_(separatorAbove),
          separatorLeft_(separatorLeft) {
        setText(QString::fromStdString(action.title));
        setObjectName(QStringLiteral("alertAction"));
        setCursor(Qt::PointingHandCursor);
        // Tapping a button must not take the focus from the alert's root, which holds it so that
        // the keys keep arriving there.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        if (isDown()) painter.fillRect(rect(), QColor(0, 0, 0, 25));
        painter.setPen(Qt::NoPen);
        if (separatorAbove_) painter.fillRect(QRect(0, 0, width(), 1), separatorColor);
        if (separatorLeft_) painter.fillRect(QRect(0, 0, 1, height()), separatorColor);
        QFont font = painter.font();
        font.setPixelSize(sheet_ ? 20 : 17);
        font.setBold(style_ == AlertAction::Style::cancel);
        painter.setFont(font);
        // Red is fixed for a destructive action. The others take the tint of the panel they sit
        // on, with the system blue for a parent that is no View; a disabled button is grey
        // whatever its style.
        QColor color = style_ == AlertAction::Style::destructive ? destructiveColor : View::systemBlue();
        if (auto* view = qobject_cast<View*>(parentWidget())) {
            if (style_ != AlertAction::Style::destructive) color = view->tintColor();
        }
        if (!isEnabled()) color = QColor(160, 160, 165);
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    AlertAction::Style style_;
    bool sheet_;
    bool separatorAbove_;
    bool separatorLeft_;
};

AlertController::AlertController(std::string title, std::string message, Style style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {}

AlertController* AlertController::make(std::string title, std::string message, Style style) {
    return new AlertController(std::move(title), std::move(message), style);
}

AlertController::~AlertController() = default;

AlertController* AlertController::front(const QWidget& window) {
    // Gives null when nothing is presented in front, and also when the front controller is not an
    // alert.
    return dynamic_cast<AlertController*>(ViewController::frontPresented(window));
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
    // Before the view is loaded, actions are just collected. Afterwards all buttons are made
    // again, because one more action can change the arrangement of the others: a third one turns a
    // side by side pair into a stack.
    if (isViewLoaded()) {
        rebuildButtons();
        layoutAlert();
    }
}

void AlertController::loadView() {
    auto* root = new AlertView([this] { layoutAlert(); });  // owned through setView
    root->setObjectName(QStringLiteral("alert"));
    // Holds the focus while it is shown, so that keys reach it and nothing behind it.
    root->setFocusPolicy(Qt::StrongFocus);
    panel_ = new View(root);
    panel_->setBackgroundColor(QColor(250, 250, 250));
    panel_->setCornerRadius(style_ == Style::alert ? 14 : 13);
    panel_->setClipsToBounds(true);
    // Only a sheet has the second panel, which holds its cancel button apart from the rest.
    // layoutAlert tests cancelPanel_ for null because of this.
    if (style_ == Style::actionSheet) {
        cancelPanel_ = new View(root);
        cancelPanel_->setBackgroundColor(Qt::white);
        cancelPanel_->setCornerRadius(13);
        cancelPanel_->setClipsToBounds(true);
    }
    titleLabel_ = new Label(panel_);
    titleLabel_->setText(alertTitle_);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleLabel_->setBold(true);
    titleLabel_->setFontSize(style_ == Style::alert ? 17 : 13);
    titleLabel_->setTextColor(style_ == Style::alert ? QColor(Qt::black) : QColor(142, 142, 147));
    messageLabel_ = new Label(panel_);
    messageLabel_->setText(message_);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setFontSize(13);
    messageLabel_->setTextColor(style_ == Style::alert ? QColor(Qt::black) : QColor(142, 142, 147));
    // The view has to be set before the layout, since layoutAlert gets the root from viewIfLoaded
    // and returns at once without it. The panels must exist before rebuildButtons, which makes
    // them the parents of the buttons.
    setView(root);
    rebuildButtons();
    layoutAlert();
}

void AlertController::rebuildButtons() {
    for (auto& entry : buttons_) {
        if (QAbstractButton* button = entry.data()) {
            button->hide();
            // Deleted later and not at once, as the rebuild may be running inside a click of this
            // very button. Until then it stays hidden.
            button->deleteLater();
        }
    }
    buttons_.clear();
    const bool sheet = style_ == Style::actionSheet;
    const bool sideBySide = !sheet && actions_.size() == 2;
    for (std::size_t index = 0; index < actions_.size(); ++index) {
        const AlertAction& action = actions_[index];
        const bool inCancelPanel = sheet && action.style == AlertAction::Style::cancel;
        QWidget* parent = inCancelPanel ? static_cast<QWidget*>(cancelPanel_) : panel_;
        const bool left = sideBySide && index == 1;
        auto* button = new ActionButton(action, sheet, !inCancelPanel && !left, left, parent);
        // The button carries the position of its action, not a pointer to it, as the vector may
        // move its elements when an action is added.
        connect(button, &QAbstractButton::clicked, this, [this, index] { actionTapped(index); });
        button->show();
        buttons_.emplace_back(button);
    }
}

// Works from top to bottom: texts, the caller's controls, buttons, then the position in the host.
// An alert with a title 21 high and a message 32 high gets 20 + 21 + 4 + 32 + 20 = 97 as its
// header. May be called at any time; without a view it does nothing.
void AlertController::layoutAlert() {
    View* root = viewIfLoaded();
    if (root == nullptr) return;
    const bool sheet = style_ == Style::actionSheet;
    View* host = host_.data();
    // Until the alert is presented there is no host, and the default window size stands in.
    // placeInPresentation lays out again with the real one.
    const double hostWidth = host != nullptr ? host->width() : Window::defaultWidth;
    const double hostHeight = host != nullptr ? host->height() : Window::defaultHeight;
    // In a host 375 wide a sheet is 375 - 16 = 359 wide; in one 600 wide it stops at 500.
    const double width = sheet ? std::min(hostWidth - 2 * sheetMargin, 500.0) : alertWidth;
    const double textWidth = width - 2 * padding;

    double y = sheet ? 14 : 20;
    if (!alertTitle_.empty()) {
        const double h = titleLabel_->sizeThatFits(textWidth).height();
        titleLabel_->setFrame(QRectF(padding, y, textWidth, h));
        titleLabel_->show();
        y += h + (message_.empty() ? 0 : 4);
    } else {
        titleLabel_->hide();
    }
    if (!message_.empty()) {
        const double h = messageLabel_->sizeThatFits(textWidth).height();
        messageLabel_->setFrame(QRectF(padding, y, textWidth, h));
        messageLabel_->show();
        y += h;
    } else {
        messageLabel_->hide();
    }
    // Without texts there is no header at all, not even its margins, so the buttons start at the
    // top edge.
    double header = (alertTitle_.empty() && message_.empty()) ? 0 : y + (sheet ? 14 : 20);
    // The caller's controls sit on the view; the header grows to hold the lowest of them.
    for (QObject* child : root->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control == panel_ || control == cancelPanel_ || control->isHidden()) {
            continue;
        }
        // QRect::bottom() is the last row inside the control, hence the + 1. A control at y 90
        // with height 30 ends at 120 and needs a header of 132 with the gap of 12.
        header = std::max(header, static_cast<double>(control->geometry().bottom() + 1) + 12);
    }

    const bool sideBySide = !sheet && actions_.size() == 2;
    const double buttonHeight = sheet ? sheetButtonHeight : alertButtonHeight;
    double buttonsY = header;
    double cancelY = 0;
    for (std::size_t index = 0; index < actions_.size() && index < buttons_.size(); ++index) {
        QAbstractButton* button = buttons_[index].data();
        if (button == nullptr) continue;
        if (sheet && actions_[index].style == AlertAction::Style::cancel) {
            // Cancel buttons are placed from 0, since their parent is the cancel panel and not the
            // main one.
            button->setGeometry(0, qRound(cancelY), qRound(width), qRound(buttonHeight));
            cancelY += buttonHeight;
        } else if (sideBySide) {
            // The second button takes what the first leaves, so rounding opens no gap: a width of
            // 271 is split into 136 and 135.
            const int half = qRound(width / 2);
            button->setGeometry(index == 0 ? 0 : half, qRound(header),
                                index == 0 ? half : qRound(width) - half, qRound(buttonHeight));
            // Set and not added to, because the two buttons share one row: a header of 97 ends at
            // 141 with both, while three stacked buttons end at 229.
            buttonsY = header + buttonHeight;
        } else {
            button->setGeometry(0, qRound(buttonsY), qRound(width), qRound(buttonHeight));
            buttonsY += buttonHeight;
        }
    }
    const double panelHeight = buttonsY;
    panel_->setFrame(QRectF(0, 0, width, panelHeight));
    // The panel goes to the back so that the caller's controls, which are its siblings, stay
    // visible above it.
    panel_->lower();
    double total = panelHeight;
    if (cancelPanel_ != nullptr) {
        if (cancelY > 0) {
            cancelPanel_->setFrame(QRectF(0, panelHeight + sheetMargin, width, cancelY));
            cancelPanel_->show();
            // A sheet without texts, with two actions and a cancel, is 114 + 8 + 57 = 179 high.
            // Without a cancel action the second panel and its gap take no room.
            total = panelHeight + sheetMargin + cancelY;
        } else {
            cancelPanel_->hide();
        }
    }
    const double x = (hostWidth - width) / 2;
    // A sheet stands at the bottom and an alert in the middle. In a host 667 high, the sheet of
    // 179 starts at 667 - 34 - 179 = 454, and an alert of 141 at 263.
    const double top = sheet ? hostHeight - sheetBottom - total : (hostHeight - total) / 2;
    // An alert taller than its host starts at the top edge, so that its title stays in sight and
    // the overflow is at the bottom.
    root->setFrame(QRectF(x, std::max(0.0, top), width, total));
}

void AlertController::placeInPresentation(View& host) {
    // Set before layoutAlert, which takes the sizes from it.
    host_ = &host;
    // The backdrop belongs to the host and may still exist when the controller is gone, so its
    // callback holds a guarded pointer and tests it.
    QPointer<AlertController> self(this);
    auto* backdrop = new Backdrop(&host, [self] {
        if (self) self->tappedOutside();
    });
    backdrop->setFrame(host.bounds());
    backdrop->setAutoresizingMask(flexibleWidth | flexibleHeight);
    backdrop->show();
    View* root = view();
    // Added after the backdrop so that the alert lies above it.
    host.addSubview(root);
    layoutAlert();
    root->show();
    root->raise();
    // Follow the window's size.
    host.installEventFilter(this);
    // Remembered before the alert takes the focus, and only when it is in the same window, as
    // viewWillDisappear gives it back within that window.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() == host.window()) focusBefore_ = focused;
    root->setFocus(Qt::OtherFocusReason);
}

void AlertController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Given back before the alert is hidden: a hidden focus would pass to the next control in
    // the window's chain, perhaps a field behind, which would start editing.
    View* root = viewIfLoaded();
    QWidget* window = root != nullptr ? root->window() : nullptr;
    // A root that is in no window, or is its own top level window, has nothing behind it to return
    // the focus to.
    if (window == nullptr || window == root) return;
    // Focus that has moved on elsewhere stays there.
    QWidget* focused = window->focusWidget();
    if (focused != nullptr && focused != root && !root->isAncestorOf(focused)) return;
    QWidget* back = focusBefore_.data();
    // The old widget may have been deleted, moved, hidden or disabled in the meantime. The window
    // itself then takes the focus, so that no other field starts editing.
    if (back != nullptr && back->window() == window && back->isVisible() && back->isEnabled()) {
        back->setFocus(Qt::OtherFocusReason);
    } else {
        window->setFocus(Qt::OtherFocusReason);
    }
}

bool AlertController::eventFilter(QObject* watched, QEvent* event) {
    // The type is looked at first: the host may be half destroyed when its last events come.
    if (event->type() == QEvent::Resize && watched == host_.data()) layoutAlert();
    return ViewController::eventFilter(watched, event);
}

void AlertController::tappedOutside() {
    // An alert has to be answered with one of its buttons. A sheet closes on an outside tap, but
    // only by way of its cancel action; without one the tap does nothing.
    if (style_ != Style::actionSheet || isModalInPresentation() || closing_) return;
    for (std::size_t index = 0; index < actions_.size(); ++index) {
        if (actions_[index].style == AlertAction::Style::cancel) {
            actionTapped(index);
            return;
        }
    }
}

void AlertController::actionTapped(std::size_t index) {
    if (index >= actions_.size() || closing_) return;
    // Set before anything else happens, so a second tap or key press while the alert is closing is
    // ignored and the handler runs at most once.
    closing_ = true;
    // A copy, because the handler may outlast the entry in actions_, for example by adding an
    // action to this alert.
    const AlertAction action = actions_[index];
    // The handler runs once the alert is closed; the alert itself goes when control is back in
    // the loop, so this call may finish.
    dismiss(true);
    if (action.handler) action.handler(action);
}

// The preferred title decides first. If it is empty or matches nothing, the single action that is
// not a cancel is taken: Save for Cancel and Save, but null for Cancel, Save and Discard, where
// the choice would be a guess. The pointer leads into actions_ and holds only until the next
// addAction.
const AlertAction* AlertController::defaultAction() const {
    if (!preferredAction_.empty()) {
        for (const AlertAction& action : actions_) {
            if (action.title == preferredAction_) return &action;
        }
    }
    const AlertAction* only = nullptr;
    for (const AlertAction& action : actions_) {
        if (action.style == AlertAction::Style::cancel) continue;
        if (only != nullptr) return nullptr;
        only = &action;
    }
    return only;
}

// Looks for the cancel style first, then for the title "Cancel", and finally takes the only action
// there is, so an alert with a lone OK can be cancelled too. Null when several actions are left
// and none of them fits.
const AlertAction* AlertController::cancelAction() const {
    for (const AlertAction& action : actions_) {
        if (action.style == AlertAction::Style::cancel) return &action;
    }
    for (const AlertAction& action : actions_) {
        if (action.title == "Cancel") return &action;
    }
    return actions_.size() == 1 ? &actions_.front() : nullptr;
}

bool AlertController::pressDefaultAction() { return press(defaultAction()); }

bool AlertController::pressCancelAction() { return press(cancelAction()); }

bool AlertController::press(const AlertAction* action) {
    if (action == nullptr || closing_) return false;
    // The pointer must lead into actions_, as those from defaultAction and cancelAction do; its
    // distance from the start is the index, 2 for the third action.
    actionTapped(static_cast<std::size_t>(action - actions_.data()));
    return true;
}

QAbstractButton* AlertController::buttonForAction(const std::string& title) const {
    // Bounded by both lists, since buttons_ is empty until the view is loaded; the result is then
    // null. Of several actions with the same title the first one counts.
    for (std::size_t index = 0; index < actions_.size() && index < buttons_.size(); ++index) {
        if (actions_[index].title == title) return buttons_[index].data();
    }
    return nullptr;
}

bool AlertController::tapAction(const std::string& title) {
    for (std::size_t index = 0; index < actions_.size(); ++index) {
        if (actions_[index].title == title) {
            // The result tells whether the title exists, not whether the handler ran: while the
            // alert is closing, actionTapped ignores the call and true is still returned.
            actionTapped(index);
            return true;
        }
    }
    return false;
}

}  // namespace peregra::platform::ui
