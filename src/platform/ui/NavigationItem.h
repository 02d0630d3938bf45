#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

namespace peregra::platform::ui {

class BarButtonItem;
class SearchController;

// What a screen shows in the navigation bar while it is on top of a navigation stack. Right
// items are listed from the right edge inwards (the first is the rightmost), left items from
// the left edge inwards. The back button item, when set, is what the NEXT screen pushed above
// this one shows as its back button (its title may be empty: an arrow only).
class NavigationItem : public QObject {
    Q_OBJECT

public:
    NavigationItem();
    ~NavigationItem() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);

    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);

    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);

    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);

    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // The search controller whose bar shows below the navigation bar while this item's screen
    // is on top; not owned (the screen owns it). Null removes it.
    SearchController* searchController() const;
    void setSearchController(SearchController* controller);

signals:
    void changed();

private:
    void watch(const std::vector<std::shared_ptr<BarButtonItem>>& items);

    std::string title_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
    QPointer<SearchController> searchController_;
};

}  // namespace peregra::platform::ui
