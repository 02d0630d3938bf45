#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <utility>

#include "platform/ui/AlertController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowKeys.h"

namespace peregra::platform::ui {

namespace {

// What the simulated keyboard looks like: the phone's light key panel.
class KeyboardView : public View {
public:
    explicit KeyboardView(QWidget* parent) : View(parent) {
        setObjectName(QStringLiteral("keyboard"));
        setBackgroundColor(QColor(209, 212, 217));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        View::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QStringList rows{QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                               QStringLiteral("zxcvbnm")};
        const double keyWidth = (width() - 6.0 * 11) / 10.0;
        const double keyHeight = 42;
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        for (int row = 0; row < rows.size(); ++row) {
            const QString& keys = rows[row];
            const double rowWidth = keys.size() * keyWidth + (keys.size() - 1) * 6.0;
            double x = (width() - rowWidth) / 2;
            const double y = 10 + row * (keyHeight + 12);
            for (const QChar key : keys) {
                const QRectF area(x, y, keyWidth, keyHeight);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(137, 139, 143));
                painter.drawRoundedRect(area.translated(0, 1), 5, 5);
                painter.setBrush(Qt::white);
                painter.drawRoundedRect(area, 5, 5);
                painter.setPen(Qt::black);
                painter.drawText(area, Qt::AlignCenter, key);
                x += keyWidth + 6;
            }
        }
        const QRectF space(width() * 0.25, 10 + 3 * (keyHeight + 12), width() * 0.5, keyHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(space, 5, 5);
        painter.setPen(Qt::black);
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(space, Qt::AlignCenter,
                         QCoreApplication::translate("peregra::platform::ui::Window", "space"));
    }
};

}  // namespace

Window::Window(QWidget* parent) : View(parent) {
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QStringLiteral("Peregra"));
    setBackgroundColor(Qt::white);
    setSize(defaultWidth, defaultHeight);
    setMinimumSize(minimumWidth, minimumHeight);
    keyboardView_ = new KeyboardView(this);
    keyboardView_->hide();
    new WindowKeys(*this);  // a child of the window
    auto& center = NotificationCenter::defaultCenter();
    keyboardShows_ = center.addObserver(keyboard::willShowNotification, [this](const Notification& shown) {
        showInputViews(keyboard::frameEnd(shown));
    });
    keyboardHides_ = center.addObserver(keyboard::willHideNotification, [this](const Notification&) {
        keyboardView_->hide();
        returnInputViews();
    });
    keyboardGone_ = center.addObserver(keyboard::goneNotification, [this](const Notification&) {
        keyboardView_->hide();
        returnInputViews();
    });
}

void Window::showInputViews(const QRectF& frame) {
    returnInputViews();
    TextField* field = TextField::currentFirstResponder();
    // Only the field's own window shows its input views.
    const bool ours = field != nullptr && field->window() == this;
    View* input = ours ? field->inputView() : nullptr;
    View* accessory = ours ? field->inputAccessoryView() : nullptr;
    const auto place = [this](View* shown, double top) {
        borrowed_.push_back(Borrowed{shown, shown->parentWidget(), shown->parentWidget() != nullptr});
        shown->setParent(this);
        shown->setFrame(QRectF(0, top, width(), shown->height()));
        shown->raise();
        shown->show();
    };
    keyboardView_->hide();
    if (input != nullptr) {
        place(input, height() - input->height());
    } else if (ours && keyboard::isSimulated()) {
        keyboardView_->setFrame(QRectF(0, height() - keyboard::height, width(), keyboard::height));
        keyboardView_->raise();
        keyboardView_->show();
    }
    // The frame posted holds the accessory at its top.
    if (accessory != nullptr) place(accessory, frame.isNull() ? height() - accessory->height() : frame.top());
}

void Window::returnInputViews() {
    for (Borrowed& entry : borrowed_) {
        View* shown = entry.view.data();
        if (shown == nullptr) continue;
        shown->hide();
        if (!entry.hadParent) {
            shown->setParent(nullptr);
        } else if (entry.parent != nullptr) {
            shown->setParent(entry.parent.data());
        } else {
            shown->deleteLater();  // the parent that owned it is gone
        }
    }
    borrowed_.clear();
}

Window::~Window() {
    // The screens go first, each with its own views, while the widgets they show are whole
    // (the window would otherwise delete the root's view before the root).
    if (root_ != nullptr && root_->viewIfLoaded() != nullptr) root_->viewIfLoaded()->setParent(nullptr);
    delete root_.data();
    for (ViewController* pending : findChildren<ViewController*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (View* shown = pending->viewIfLoaded(); shown != nullptr && isAncestorOf(shown))
            shown->setParent(nullptr);
        delete pending;
    }
}

ViewController* Window::rootViewController() const { return root_.data(); }

void Window::setRootViewController(ViewController* root) {
    if (root == root_) return;
    ViewController* old = root_.data();
    const bool shown = isVisible();
    if (old) {
        if (shown) old->beginAppearanceTransition(false, false);
        if (View* oldView = old->viewIfLoaded()) {
            oldView->hide();
            oldView->setParent(nullptr);
        }
        if (shown) old->endAppearanceTransition();
    }
    root_ = root;
    if (root_) {
        root_->setParent(this);
        if (shown) root_->beginAppearanceTransition(true, false);
        View* rootView = root_->view();
        addSubview(rootView);
        layoutRoot();
        keyboardView_->raise();
        if (shown) root_->endAppearanceTransition();
    }
    // Later, as it may be replaced from one of its own handlers; the window parents it meanwhile.
    if (old != nullptr) old->deleteLater();
}

void Window::makeKeyAndVisible() {
    show();
    // The offscreen platform cannot raise windows and says so.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) raise();
    activateWindow();
}

void Window::afterFirstPaint(std::function<void()> action) { afterFirstPaint_ = std::move(action); }

void Window::layoutRoot() {
    if (root_ && root_->viewIfLoaded() != nullptr) root_->viewIfLoaded()->setFrame(bounds());
    if (keyboard::isShown() && keyboardView_->isVisible()) {
        keyboardView_->setFrame(QRectF(0, height() - keyboard::height, width(), keyboard::height));
    }
}

bool Window::event(QEvent* event) {
    // Coming forward, a window hands the focus to its first field, which would start editing it
    // and bring the keyboard up. On the phone nothing is edited until a field is tapped: unless
    // one of ours is being edited, the window takes the focus itself (and Tab still reaches the
    // fields). An alert in front keeps the focus.
    if (event->type() == QEvent::WindowActivate) {
        const TextField* editing = TextField::currentFirstResponder();
        if (AlertController* alert = AlertController::front(*this)) {
            if (View* shown = alert->viewIfLoaded()) {
                if (!shown->isAncestorOf(focusWidget())) shown->setFocus(Qt::ActiveWindowFocusReason);
            }
        } else if (editing == nullptr || editing->window() != this) {
            setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    return View::event(event);
}

void Window::showEvent(QShowEvent* event) {
    View::showEvent(event);
    if (ViewController* root = root_.data(); root != nullptr && !root->isAppearingOrAppeared()) {
        root->beginAppearanceTransition(true, false);
        layoutRoot();
        root->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    if (ViewController* root = root_.data();
        root != nullptr && root->isAppearingOrAppeared() && !event->spontaneous()) {
        root->beginAppearanceTransition(false, false);
        root->endAppearanceTransition();
    }
}

void Window::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutRoot();
}

void Window::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    // The window is painted first and its subviews after it, in the same pass: the action waits
    // for the loop, by which time the whole pass is done.
    if (afterFirstPaint_) QTimer::singleShot(0, this, std::exchange(afterFirstPaint_, {}));
}

}  // namespace peregra::platform::ui
