/*
 * Stores what a tab displays and emits changed from every setter, even for an equal value, which
 * makes a TabBarButton refresh itself.
 */
#include "platform/ui/TabBarItem.h"

namespace peregra::platform::ui {

TabBarItem::TabBarItem() = default;
TabBarItem::~TabBarItem() = default;

void TabBarItem::setTitle(const std::string& title) {
    title_ = title;
    emit changed();
}

void TabBarItem::setAccessibleName(const std::string& name) {
    accessibleName_ = name;
    emit changed();
}

void TabBarItem::setImage(const Image& image) {
    image_ = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const Image& image) {
    selectedImage_ = image;
    emit changed();
}

void TabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    emit changed();
}

// An empty optional removes the badge, whereas an empty string still draws one with no text.
void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    emit changed();
}

}  // namespace peregra::platform::ui
