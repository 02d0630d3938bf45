#pragma once

#include <QRectF>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace peregra::platform::ui {

struct Notification;
class TextField;

// The keyboard. While a text field has the focus (is first responder) and keys cover part of
// its window, keyboardWillShow and keyboardDidShow are posted, again whenever the covered
// frame changes or another field takes the keys over; when the keys go (the last field gives
// the focus up, or the keys leave), keyboardWillHide and keyboardDidHide, with the frame they
// had. Their user info holds the keyboard's frame in window coordinates under
// keyboardFrameEndUserInfoKey (a QRectF) and the animation's duration in seconds under
// keyboardAnimationDurationUserInfoKey.
//
// The keys are the platform's own on-screen keyboard, as Qt's input method reports it (a Linux
// phone's keyboard; a desktop with a hardware keyboard has none, and nothing is posted), or,
// switched on with setSimulated, the simulated keyboard that the window draws along its bottom,
// `height` points high. A field's own input view (a date picker) takes the keys' place in
// either case, and its input accessory sits on top of whatever is below it.
namespace keyboard {
inline constexpr const char* willShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* didShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* willHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* didHideNotification = "KeyboardDidHideNotification";
// Posted only for the window: the field that had the keyboard was destroyed.
inline constexpr const char* goneNotification = "PeregraKeyboardGoneNotification";
inline constexpr const char* frameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr const char* animationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
inline constexpr double height = 291;
inline constexpr double animationDuration = 0.25;

// The frame of a keyboard notification (a null rectangle when it has none).
QRectF frameEnd(const Notification& notification);
// Whether the keyboard is shown now, and its frame when it is.
bool isShown();
QRectF currentFrame();

// Whether the window draws the simulated keyboard instead of following the platform's (off
// unless switched on; switched before any field takes the focus).
void setSimulated(bool simulated);
bool isSimulated();

// The user info of a keyboard notification about `frame`.
QVariantMap userInfo(const QRectF& frame);

// What the platform's keyboard covers of a window, in the window's coordinates. `visible` and
// `panel` are what Qt's input method reports (the panel in the coordinates of the top-level
// window, as Qt gives them); `window` is our window's rectangle in those same coordinates.
// None when the keyboard is hidden, of unknown size, or clear of the window (a compositor that
// shrinks the window to make room).
std::optional<QRectF> coveredFrame(bool visible, const QRectF& panel, const QRectF& window);

// The notifications that take the keyboard from `shown` (none: hidden) to `next`: a frame where
// there was none, or a different one, is a will-show and a did-show with it; none where there
// was one, a will-hide and a did-hide with the frame it had. With `again` an unchanged frame is
// posted anew (a field taking the keys over).
std::vector<Notification> transition(const std::optional<QRectF>& shown, const std::optional<QRectF>& next,
                                     bool again);

// For text fields: `field` (null: none) has just taken the focus or given it up; the keyboard
// follows and what changes is posted.
void followFirstResponder(TextField* field);
// For text fields: the field that had the keyboard is being destroyed; only the window is told.
void firstResponderDestroyed();
}  // namespace keyboard

}  // namespace peregra::platform::ui
