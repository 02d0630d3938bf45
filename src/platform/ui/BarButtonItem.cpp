/*
 * Builds bar items and reports their changes to whichever bar shows them. The factories fill a new
 * item's fields directly, since nothing can be connected to it yet; later, each setter here stores
 * its value and emits changed, even when the value is the same, so a listener can read the new
 * state from the item. A tap reaches the action through trigger.
 */
#include "platform/ui/BarButtonItem.h"

namespace peregra::platform::ui {

BarButtonItem::~BarButtonItem() = default;

// Keeps the kind in systemItem_ beside the derived title, as isSpace and accessibleName depend on
// it. The done item alone overrides the default plain style, and both spaces keep an empty title.
std::shared_ptr<BarButtonItem> BarButtonItem::makeSystem(SystemItem item, Action action) {
    auto made = std::make_shared<BarButtonItem>();
    made->systemItem_ = item;
    made->action_ = std::move(action);
    switch (item) {
        case SystemItem::add:
            made->title_ =
                std::string(1, '+');  // not = "+", which GCC 12 wrongly takes for an overlapping copy
            break;
        case SystemItem::edit:
            made->title_ = tr("Edit").toStdString();
            break;
        case SystemItem::done:
            made->title_ = tr("Done").toStdString();
            made->style_ = Style::done;
            break;
        case SystemItem::cancel:
            made->title_ = tr("Cancel").toStdString();
            break;
        case SystemItem::flexibleSpace:
        case SystemItem::fixedSpace:
            break;
    }
    return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::makeTitle(const std::string& title, Style style,
                                                        Action action) {
    auto made = std::make_shared<BarButtonItem>();
    made->title_ = title;
    made->style_ = style;
    made->action_ = std::move(action);
    return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::makeImage(const Image& image, Style style, Action action) {
    auto made = std::make_shared<BarButtonItem>();
    made->image_ = image;
    made->style_ = style;
    made->action_ = std::move(action);
    return made;
}

// An empty optional equals neither value, so title and image items return false.
bool BarButtonItem::isSpace() const {
    return systemItem_ == SystemItem::flexibleSpace || systemItem_ == SystemItem::fixedSpace;
}

void BarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    emit changed();
}

// The add item's title is a plus sign, so it reads as Add; this holds even after setTitle, until a
// name is given.
std::string BarButtonItem::accessibleName() const {
    if (!accessibleName_.empty()) return accessibleName_;
    if (systemItem_ == SystemItem::add) return "Add";
    return title_;
}

void BarButtonItem::setAccessibleName(const std::string& name) {
    accessibleName_ = name;
    emit changed();
}

void BarButtonItem::setImage(const Image& image) {
    image_ = image;
    emit changed();
}

void BarButtonItem::setStyle(Style style) {
    style_ = style;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor& color) {
    tintColor_ = color;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    emit changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    emit changed();
}

void BarButtonItem::trigger() {
    if (!enabled_ || !action_) return;
    // A copy: the action may replace itself.
    Action action = action_;
    action(*this);
}

}  // namespace peregra::platform::ui
