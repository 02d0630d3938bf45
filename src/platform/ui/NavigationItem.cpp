/*
 * Holds what one screen contributes to the navigation bar and reports every edit through a single
 * changed signal. Setters store the value and emit at once, even if it is the same as before. Bar
 * button items are also watched, so an edit to an item comes out as this object's changed, and a
 * listener such as the navigation controller needs just one connection per screen.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/SearchController.h"

namespace peregra::platform::ui {

NavigationItem::NavigationItem() = default;
NavigationItem::~NavigationItem() = default;

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    emit changed();
}

// Forwards each item's signal. Unique connections keep an item that is set again, or listed on
// both sides, from emitting twice for one edit. Null entries are skipped.
void NavigationItem::watch(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    for (const auto& item : items) {
        if (item) {
            connect(item.get(), &BarButtonItem::changed, this, &NavigationItem::changed,
                    Qt::UniqueConnection);
        }
    }
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    left_ = std::move(items);
    watch(left_);
    emit changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

// Replaces the whole list; null leaves it empty.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items));
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    watch(right_);
    emit changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items));
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    if (back_) watch({back_});
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    emit changed();
}

SearchController* NavigationItem::searchController() const { return searchController_.data(); }

void NavigationItem::setSearchController(SearchController* controller) {
    // Held through a QPointer, so it reads null once the controller is destroyed.
    searchController_ = controller;
    emit changed();
}

}  // namespace peregra::platform::ui
