#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace peregra::platform::ui {

class TapGestureRecognizer;

// A keyed animation of one layer property, such as a shake along x. `values` are key frames
// spread evenly over `duration` seconds; with `additive` they are offsets from the current
// value. Supported key paths: "position.x", "position.y" (points) and "opacity".
struct LayerAnimation {
    std::string keyPath;
    std::vector<double> values;
    double duration = 0.25;
    bool additive = true;
};

// How a view's frame follows its superview's size changes (flags may be combined).
enum AutoresizingMask : unsigned {
    autoresizingNone = 0,
    flexibleLeftMargin = 1U << 0,
    flexibleWidth = 1U << 1,
    flexibleRightMargin = 1U << 2,
    flexibleTopMargin = 1U << 3,
    flexibleHeight = 1U << 4,
    flexibleBottomMargin = 1U << 5,
};

// A rectangular piece of a screen: a QWidget with the phone platform's view properties.
// One point is one device-independent pixel. A view is owned by its Qt parent, its superview; a
// view without one by whoever made it (a ViewController owns its root view). Hidden, enabled
// and the geometry are QWidget's own (setHidden, isHidden, setEnabled); Qt always clips
// subviews to their superview, so clipsToBounds only matters with rounded corners.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const QRectF& frame, QWidget* parent = nullptr);
    ~View() override;

    // The rectangle in the superview's coordinates, in points.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    // Changes the size, keeping the origin, with the subviews that follow this view's size laid
    // out at once. A hidden widget hears of a new size from QWidget::resize only when it is
    // shown, by which time its subviews may have been placed against the new size already;
    // views change their size through here or setFrame instead.
    void setSize(int width, int height);
    void setSize(const QSize& size) { setSize(size.width(), size.height()); }
    // The view's own coordinate space: origin 0, 0 and the frame's size.
    QRectF bounds() const;
    QPointF center() const;
    void setCenter(const QPointF& center);

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // An invalid colour means clear (no background drawn).
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    // The own tint, else the nearest ancestor view's, else the system blue. Setting an invalid
    // colour goes back to inheriting. Controls draw with it.
    QColor tintColor() const;
    void setTintColor(const QColor& color);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

    // The superview, when it is a View.
    View* superview() const;
    // Makes `view` (owned by this view from now on) the frontmost subview and shows it unless
    // it was explicitly hidden.
    void addSubview(QWidget* view);
    void insertSubviewAt(QWidget* view, int index);
    void bringSubviewToFront(QWidget* view);
    void sendSubviewToBack(QWidget* view);
    // The direct subviews that are Views, back to front.
    std::vector<View*> subviews() const;
    // Takes the view out of its superview and deletes it once control is back in the event
    // loop, as nothing holds it any more. A view controller's root view is only detached: its
    // controller still owns it.
    void removeFromSuperview();
    // Takes the view out of its superview and hands it to the caller.
    std::unique_ptr<View> takeFromSuperview();

    // Makes the text field inside this view that has the keyboard give it up. Returns whether
    // one did (or none had it).
    bool endEditing(bool force);

    // Runs `action` when the user taps (presses and releases the left button) inside this view
    // or any of its subviews. Owned by the view.
    TapGestureRecognizer& addTapGestureRecognizer(std::function<void()> action);
    std::vector<TapGestureRecognizer*> gestureRecognizers() const;

    // Keyed layer animations: adding one under a key already in use replaces it. A finished
    // animation leaves the list; with animations disabled it finishes at the next turn of the
    // event loop and moves nothing.
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    std::optional<LayerAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

    // Timed animation of view changes: `changes` run at once; `completion` runs with true after
    // `duration` seconds, or at once when animations are disabled or the duration is not
    // positive.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    // Off in tests: every animation (timed, layer, transitions) then completes immediately.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    // The default tint colour of the platform.
    static QColor systemBlue();

protected:
    // Called on this view and its descendants when the effective tint colour changed.
    virtual void tintColorDidChange();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Tab and Shift+Tab go in reading order (FocusOrder.h).
    bool focusNextPrevChild(bool next) override;

private:
    friend class ViewController;
    void updateMask();
    void notifyTintChange();
    void applyAutoresizing(const QSize& oldSize, const QSize& newSize);
    void followSize();
    void finishAnimation(const std::string& key);

    QRectF frame_;
    QSize laidOutSize_;  // the size the subviews were last laid out for
    double alpha_ = 1.0;
    QColor backgroundColor_;
    QColor tintColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
    bool clipsToBounds_ = false;
    unsigned autoresizingMask_ = autoresizingNone;
    bool ownedByController_ = false;
    QGraphicsOpacityEffect* opacityEffect_ = nullptr;

    struct RunningAnimation {
        LayerAnimation animation;
        QVariantAnimation* driver = nullptr;
        QPointF restPosition;
        double restOpacity = 1.0;
    };
    std::map<std::string, RunningAnimation> animations_;
};

}  // namespace peregra::platform::ui
