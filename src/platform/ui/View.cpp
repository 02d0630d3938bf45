/*
 * Gives a QWidget a phone-style view model: fractional frames, inherited tint, alpha, rounded
 * corners, a subview tree and animations named by key. A size change, whether asked for through
 * setFrame or setSize or delivered by Qt, ends in followSize, which spreads the difference over
 * the subviews by their autoresizing masks, and so on down the tree. An animation moves the widget
 * or alters its alpha while it runs, and finishAnimation then puts back what addAnimation
 * recorded.
 */
#include "platform/ui/View.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

#include "platform/ui/FocusOrder.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

namespace peregra::platform::ui {

namespace {
// Shared by all views and read when an animation starts, so switching it off leaves running ones
// to play out.
bool animationsOn = true;

QRect pixelRect(const QRectF& frame) {
    return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}
}  // namespace

View::View(QWidget* parent) : QWidget(parent), laidOutSize_(size()) {}

View::View(const QRectF& frame, QWidget* parent) : QWidget(parent), laidOutSize_(size()) { setFrame(frame); }

View::~View() = default;

// With a frame at x 10.4 the widget sits at pixel 10 and 10.4 is reported; once something else
// moves it to 12, the answer is 12. Keeping the fraction stops rounding errors from piling up when
// frames are read, adjusted and set again.
QRectF View::frame() const {
    // The frame asked for, as long as the widget still sits where it put it.
    if (pixelRect(frame_) == geometry()) return frame_;
    return QRectF(geometry());
}

void View::setFrame(const QRectF& frame) {
    frame_ = frame;
    setGeometry(pixelRect(frame));
    // A hidden widget hears of its new size only when shown; the subviews follow now.
    followSize();
}

void View::setSize(int width, int height) {
    QWidget::resize(width, height);
    followSize();
}

// laidOutSize_ is the size the subviews were last fitted to. Qt may already have delivered the
// resize event inside setGeometry or resize; the sizes then match here, and the same change is not
// applied twice.
void View::followSize() {
    const QSize now = size();
    if (laidOutSize_.isValid() && laidOutSize_ != now) applyAutoresizing(laidOutSize_, now);
    laidOutSize_ = now;
}

QRectF View::bounds() const { return QRectF(QPointF(0, 0), frame().size()); }

QPointF View::center() const { return frame().center(); }

void View::setCenter(const QPointF& center) {
    QRectF moved = frame();
    moved.moveCenter(center);
    setFrame(moved);
}

void View::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // A fully opaque view carries no effect, because a graphics effect makes Qt draw the widget
    // and its children through an offscreen image.
    if (alpha_ >= 1.0) {
        if (opacityEffect_ != nullptr) {
            setGraphicsEffect(nullptr);  // deletes the effect
            opacityEffect_ = nullptr;
        }
        return;
    }
    if (opacityEffect_ == nullptr) {
        opacityEffect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacityEffect_);
    }
    opacityEffect_->setOpacity(alpha_);
}

void View::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

// The nearest valid colour up the parent chain wins. Plain widgets on the way are passed over, and
// system blue is the last resort.
QColor View::tintColor() const {
    if (tintColor_.isValid()) return tintColor_;
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* view = qobject_cast<View*>(ancestor); view != nullptr && view->tintColor_.isValid()) {
            return view->tintColor_;
        }
    }
    return systemBlue();
}

// An invalid colour makes the view inherit again.
void View::setTintColor(const QColor& color) {
    tintColor_ = color;
    notifyTintChange();
}

void View::notifyTintChange() {
    tintColorDidChange();
    update();
    for (View* subview : findChildren<View*>(Qt::FindDirectChildrenOnly)) {
        // A subview with its own tint shields its whole subtree, since nothing below it inherits
        // from here.
        if (!subview->tintColor_.isValid()) subview->notifyTintChange();
    }
}

void View::tintColorDidChange() {}

void View::setCornerRadius(double radius) {
    cornerRadius_ = std::max(0.0, radius);
    updateMask();
    update();
}

void View::setBorderWidth(double width) {
    borderWidth_ = std::max(0.0, width);
    update();
}

void View::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    updateMask();
}

// Qt already clips children to the parent's rectangle, so a mask is needed only for rounded
// corners. It is cut from the current rectangle and has to be rebuilt after each resize.
void View::updateMask() {
    if (clipsToBounds_ && cornerRadius_ > 0 && width() > 0 && height() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
}

View* View::superview() const { return qobject_cast<View*>(parentWidget()); }

void View::addSubview(QWidget* view) {
    if (view == nullptr || view == this) return;
    // Read before setParent, which hides the widget itself. The attribute tells a widget hidden on
    // purpose from one that has simply never been shown; only the latter is shown below.
    const bool explicitlyHidden = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
    view->setParent(this);
    view->raise();
    if (!explicitlyHidden) view->show();
}

// The index counts all direct child widgets, not just views, from back to front. With children A,
// B, C and index 1, addSubview first gives A, B, C, V, and stacking V under B gives A, V, B, C. An
// index outside the list leaves the view in front.
void View::insertSubviewAt(QWidget* view, int index) {
    addSubview(view);
    if (view == nullptr || view->parentWidget() != this) return;
    const QList<QWidget*> siblings = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (index >= 0 && index < siblings.size() && siblings.at(index) != view) {
        view->stackUnder(siblings.at(index));
    }
}

void View::bringSubviewToFront(QWidget* view) {
    if (view != nullptr && view->parentWidget() == this) view->raise();
}

void View::sendSubviewToBack(QWidget* view) {
    if (view != nullptr && view->parentWidget() == this) view->lower();
}

std::vector<View*> View::subviews() const {
    std::vector<View*> result;
    // Children are listed in stacking order, back to front.
    for (QObject* child : children()) {
        if (auto* view = qobject_cast<View*>(child)) result.push_back(view);
    }
    return result;
}

// Unless a controller owns it, the view is deleted once control returns to the event loop, so the
// caller must not keep the pointer. Use takeFromSuperview to keep the view.
void View::removeFromSuperview() {
    if (parentWidget() == nullptr) return;
    hide();
    setParent(nullptr);
    if (!ownedByController_) deleteLater();
}

// Leaving the parent first means only the returned pointer owns the view; dropping that result
// deletes it at once.
std::unique_ptr<View> View::takeFromSuperview() {
    hide();
    setParent(nullptr);
    return std::unique_ptr<View>(this);
}

bool View::endEditing(bool /*force*/) {
    TextField* responder = TextField::currentFirstResponder();
    if (responder == nullptr) return true;
    // isAncestorOf is false for the widget itself, hence the separate comparison. A responder
    // elsewhere counts as success and keeps the keyboard.
    if (responder != this && !isAncestorOf(responder)) return true;
    return responder->resignFirstResponder();
}

TapGestureRecognizer& View::addTapGestureRecognizer(std::function<void()> action) {
    auto* recognizer = new TapGestureRecognizer(*this, std::move(action));  // child of this
    return *recognizer;
}

std::vector<TapGestureRecognizer*> View::gestureRecognizers() const {
    std::vector<TapGestureRecognizer*> result;
    for (TapGestureRecognizer* recognizer : findChildren<TapGestureRecognizer*>(Qt::FindDirectChildrenOnly)) {
        result.push_back(recognizer);
    }
    return result;
}

void View::addAnimation(const LayerAnimation& animation, const std::string& key) {
    // Ending the old animation under this key puts the view back at rest; otherwise the rest
    // values recorded below would be taken in mid-flight.
    removeAnimation(key);
    RunningAnimation& running = animations_[key];
    running.animation = animation;
    running.restPosition = frame().topLeft();
    running.restOpacity = alpha_;
    // The entry still exists until the next turn of the event loop, so animationForKey can find
    // it. It has no driver, so finishing it moves nothing.
    if (!animationsOn || animation.values.empty() || animation.duration <= 0) {
        QPointer<View> self(this);
        QTimer::singleShot(0, this, [self, key] {
            if (self) self->finishAnimation(key);
        });
        return;
    }
    auto* driver = new QVariantAnimation(this);
    running.driver = driver;
    driver->setStartValue(0.0);
    driver->setEndValue(1.0);
    driver->setDuration(static_cast<int>(std::lround(animation.duration * 1000)));
    const QPointF rest = running.restPosition;
    const double restOpacity = running.restOpacity;
    connect(driver, &QVariantAnimation::valueChanged, this,
            [this, animation, rest, restOpacity](const QVariant& progress) {
                const double t = progress.toDouble();
                const std::size_t count = animation.values.size();
                double value = animation.values.front();
                if (count > 1) {
                    // With values 0, 10, -10, 0 and t = 0.4, position is 1.2, so index is 1,
                    // fraction is 0.2 and the value is 10 - 20 * 0.2 = 6. At t = 1 the cap at
                    // count - 2 keeps index + 1 in range and gives the last value exactly.
                    const double position = t * static_cast<double>(count - 1);
                    const auto index = std::min(static_cast<std::size_t>(position), count - 2);
                    const double fraction = position - static_cast<double>(index);
                    value = animation.values[index] +
                            (animation.values[index + 1] - animation.values[index]) * fraction;
                }
                if (animation.keyPath == "position.x") {
                    // An additive value is an offset from rest; otherwise it is the centre, so 100
                    // for a view 40 wide puts the left edge at 80. The other axis stays at rest.
                    const double x = animation.additive ? rest.x() + value : value - width() / 2.0;
                    move(qRound(x), qRound(rest.y()));
                } else if (animation.keyPath == "position.y") {
                    const double y = animation.additive ? rest.y() + value : value - height() / 2.0;
                    move(qRound(rest.x()), qRound(y));
                } else if (animation.keyPath == "opacity") {
                    setAlpha(animation.additive ? restOpacity + value : value);
                }
            });
    connect(driver, &QVariantAnimation::finished, this, [this, key] { finishAnimation(key); });
    driver->start();
}

void View::finishAnimation(const std::string& key) {
    auto found = animations_.find(key);
    if (found == animations_.end()) return;
    // Copied because the entry goes away next. The caller's key may be a reference into that
    // entry, as in removeAllAnimations, so it must not be used after the erase.
    RunningAnimation running = found->second;
    animations_.erase(found);
    if (running.driver != nullptr) {
        running.driver->disconnect(this);
        running.driver->stop();
        // This may be running inside the driver's own finished signal, so the driver cannot be
        // deleted on the spot.
        running.driver->deleteLater();
        // Layer animations never change the model values: back to where the view rests.
        const std::string& path = running.animation.keyPath;
        if (path == "position.x" || path == "position.y") {
            move(qRound(running.restPosition.x()), qRound(running.restPosition.y()));
        } else if (path == "opacity") {
            setAlpha(running.restOpacity);
        }
    }
}

std::optional<LayerAnimation> View::animationForKey(const std::string& key) const {
    auto found = animations_.find(key);
    if (found == animations_.end()) return std::nullopt;
    return found->second.animation;
}

std::vector<std::string> View::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, running] : animations_) keys.push_back(key);
    return keys;
}

void View::removeAnimation(const std::string& key) { finishAnimation(key); }

void View::removeAllAnimations() {
    while (!animations_.empty()) finishAnimation(animations_.begin()->first);
}

// The changes take effect at once, without being interpolated; the duration only delays the
// completion. With animations off or no duration, the completion runs before this returns.
void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool finished)> completion) {
    if (changes) changes();
    if (!completion) return;
    if (!animationsOn || duration <= 0) {
        completion(true);
        return;
    }
    // Tied to the application rather than a view, so the completion runs even if the views it
    // concerns are gone by then.
    QTimer::singleShot(static_cast<int>(std::lround(duration * 1000)), qApp,
                       [completion = std::move(completion)] { completion(true); });
}

void View::setAnimationsEnabled(bool enabled) { animationsOn = enabled; }

bool View::animationsEnabled() { return animationsOn; }

QColor View::systemBlue() { return QColor(0, 122, 255); }

bool View::focusNextPrevChild(bool next) { return moveFocusInReadingOrder(*this, next); }

void View::paintEvent(QPaintEvent* /*event*/) {
    const bool fill = backgroundColor_.isValid() && backgroundColor_.alpha() > 0;
    const bool border = borderWidth_ > 0 && borderColor_.isValid();
    if (!fill && !border) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    const QRectF area = QRectF(rect());
    if (fill) {
        QPainterPath path;
        if (cornerRadius_ > 0) {
            path.addRoundedRect(area, cornerRadius_, cornerRadius_);
        } else {
            path.addRect(area);
        }
        painter.fillPath(path, backgroundColor_);
    }
    if (border) {
        // The pen is centred on its line, so half the width is pulled in to keep the border inside
        // the view. For width 2 and radius 8 the line has inset 1 and radius 7, and its outer edge
        // follows the radius of 8.
        const double inset = borderWidth_ / 2.0;
        const QRectF line = area.adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(borderColor_, borderWidth_));
        painter.setBrush(Qt::NoBrush);
        if (cornerRadius_ > 0) {
            painter.drawRoundedRect(line, std::max(0.0, cornerRadius_ - inset),
                                    std::max(0.0, cornerRadius_ - inset));
        } else {
            painter.drawRect(line);
        }
    }
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
    followSize();
}

void View::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }

// The frames being adjusted must still be those that belong to oldSize. Setting a subview's frame
// runs its own followSize, which carries the change further down.
void View::applyAutoresizing(const QSize& oldSize, const QSize& newSize) {
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    if (dw == 0 && dh == 0) return;
    for (View* subview : subviews()) {
        const unsigned mask = subview->autoresizingMask_;
        if (mask == autoresizingNone) continue;
        QRectF f = subview->frame();
        // The change is shared among the flexible parts, as the platform does.
        const auto share = [](double delta, bool first, bool middle, bool last, double& a, double& b) {
            const int parts = (first ? 1 : 0) + (middle ? 1 : 0) + (last ? 1 : 0);
            if (parts == 0) return;
            // If the parent grows by 60 with flexible left margin and width, each part gets 30, so
            // x and w both rise by 30. A flexible right margin would make it 20 each, its own
            // share being simply the room left over.
            const double each = delta / parts;
            if (first) a += each;
            if (middle) b += each;
        };
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        share(dw, (mask & flexibleLeftMargin) != 0, (mask & flexibleWidth) != 0,
              (mask & flexibleRightMargin) != 0, x, w);
        share(dh, (mask & flexibleTopMargin) != 0, (mask & flexibleHeight) != 0,
              (mask & flexibleBottomMargin) != 0, y, h);
        subview->setFrame(QRectF(x, y, w, h));
    }
}

}  // namespace peregra::platform::ui
