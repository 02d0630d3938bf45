#pragma once

#include <QRectF>

namespace peregra::platform::ui {

struct Notification;

// The simulated phone keyboard. A text field that takes focus (becomes first responder) posts
// keyboardWillShow and keyboardDidShow; when the last one gives focus up, keyboardWillHide and
// keyboardDidHide. Their user info holds the keyboard's frame in window coordinates under
// keyboardFrameEndUserInfoKey (a QRectF: the bottom `height` points of the window) and the
// animation's duration in seconds under keyboardAnimationDurationUserInfoKey.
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
}  // namespace keyboard

}  // namespace peregra::platform::ui
