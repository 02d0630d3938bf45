/*
 * Holds an action's style, title and handler, falls back to a colour chosen by style, and runs the
 * handler on request.
 */
#include "platform/ui/ContextualAction.h"

#include <utility>

namespace peregra::platform::ui {

ContextualAction::ContextualAction(Style style, std::string title, Handler handler)
    : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}

QColor ContextualAction::backgroundColor() const {
    if (backgroundColor_.isValid()) return backgroundColor_;
    return style_ == Style::Destructive ? QColor(255, 59, 48) : QColor(199, 199, 204);
}

void ContextualAction::perform(QWidget& sourceView, std::function<void(bool)> completion) {
    if (handler_) {
        handler_(*this, sourceView, std::move(completion));
    } else if (completion) {
        // Without a handler, completion still gets an answer, false, so the caller is not left
        // waiting.
        completion(false);
    }
}

}  // namespace peregra::platform::ui
