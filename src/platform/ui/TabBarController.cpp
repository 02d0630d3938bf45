/*
 * Shows one child screen at a time above a tab bar and tells the screens when they appear and
 * disappear. A tap reaches userSelectTab through the bar's callback, while code calls
 * setSelectedIndex; both store the new index before showSelected swaps the screens, because
 * placeSelected reads it to attach, raise and hide views. Appearance calls are made to tabs only
 * while this controller is itself appearing or has appeared. Tabs may be set before the view is
 * loaded, and the bar is then filled in loadView.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
    // Owned through setView.
    auto* root = ContainerView::makeRoot([this] { layoutContent(); }, content_, "tabContent");
    tabBar_ = new TabBar(root);
    setView(root);
    // Earlier calls to rebuildBar returned at once for lack of a bar, so tabs set before loading
    // get their buttons here.
    rebuildBar();
    layoutContent();
}

// Asking for the bar builds the view if needed, which is what makes tabBar_ non-null.
TabBar& TabBarController::tabBar() {
    loadViewIfNeeded();
    return *tabBar_;
}

QAbstractButton* TabBarController::tabButton(int index) { return tabBar().button(index); }

void TabBarController::rebuildBar() {
    if (tabBar_ == nullptr) return;
    std::vector<TabBarItem*> items;
    // The tabs are used without a null check; this relies on childDestroyed taking a dying tab out
    // of the list.
    for (const auto& tab : tabs_) items.push_back(&tab->tabBarItem());
    tabBar_->setItems(items, [this](int index) { userSelectTab(index); });
    tabBar_->setSelectedIndex(selectedIndex_);
}

void TabBarController::layoutContent() {
    if (!isViewLoaded() || tabBar_ == nullptr) return;
    View* root = viewIfLoaded();
    const double w = root->width();
    const double h = root->height();
    // A view 800 high puts the bar at 717; one shorter than the bar puts it at 0 and leaves the
    // content no height.
    const double barTop = std::max(0.0, h - TabBar::height);
    tabBar_->setFrame(QRectF(0, barTop, w, TabBar::height));
    content_->setFrame(QRectF(0, 0, w, barTop));
    for (const auto& tab : tabs_) {
        // Tabs whose view is not loaded, or not yet placed in the content, are skipped;
        // placeSelected gives them their frame when they are shown.
        if (View* shown = tab->viewIfLoaded(); shown != nullptr && shown->parentWidget() == content_) {
            shown->setFrame(content_->bounds());
        }
    }
    tabBar_->raise();
}

void TabBarController::setViewControllers(const std::vector<ViewController*>& controllers) {
    const bool shown = isAppearingOrAppeared();
    ViewController* leaving = selectedViewController();
    // The old selection starts to disappear before the list changes. A screen that is also
    // selected in the new list still goes through a full disappearance and appearance.
    if (shown && leaving != nullptr) leaving->beginAppearanceTransition(false, false);
    std::vector<QPointer<ViewController>> old = std::move(tabs_);
    tabs_.clear();
    for (ViewController* controller : controllers) {
        if (controller == nullptr) continue;
        addChildViewController(controller);
        tabs_.emplace_back(controller);
    }
    if (shown && leaving != nullptr) leaving->endAppearanceTransition();
    for (const QPointer<ViewController>& gone : old) {
        // Screens that are also in the new list are kept; the others are let go only after the new
        // list is in place.
        if (gone == nullptr || std::find(tabs_.begin(), tabs_.end(), gone) != tabs_.end()) continue;
        letGo(*gone);
    }
    // The selected index is kept, not the selected screen: index 1 stays 1 in a new list of two,
    // while index 2 falls back to 0.
    if (selectedIndex_ >= static_cast<int>(tabs_.size())) selectedIndex_ = 0;
    rebuildBar();
    if (ViewController* arriving = selectedViewController(); shown && arriving != nullptr) {
        arriving->beginAppearanceTransition(true, false);
        placeSelected();
        arriving->endAppearanceTransition();
    } else {
        placeSelected();
    }
}

ViewController* TabBarController::selectedViewController() const {
    // With no tabs even index 0 is out of range, so callers must expect null.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(tabs_.size())) return nullptr;
    return tabs_[static_cast<std::size_t>(selectedIndex_)].get();
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    const int previous = selectedIndex_;
    if (previous == index) return;
    selectedIndex_ = index;
    showSelected(previous, false);
}

// Only the selected tab is named, which leaves hidden tabs out of the container's own appearance.
std::vector<ViewController*> TabBarController::childrenForAppearance() const {
    ViewController* selected = selectedViewController();
    if (selected == nullptr) return {};
    return {selected};
}

void TabBarController::placeChildrenForAppearance() { placeSelected(); }

void TabBarController::placeSelected() {
    if (!isViewLoaded()) return;
    if (tabBar_ != nullptr) tabBar_->setSelectedIndex(selectedIndex_);
    ViewController* selected = selectedViewController();
    // A tab's view is made when it is first shown, not when the bar loads.
    if (selected == nullptr || (!selected->isViewLoaded() && !isAppearingOrAppeared())) return;
    View* shown = selected->view();
    if (shown->parentWidget() != content_) content_->addSubview(shown);
    shown->setFrame(content_->bounds());
    shown->show();
    shown->raise();
    for (const auto& tab : tabs_) {
        // viewIfLoaded is used so that hiding the other tabs does not create views for them.
        if (tab.get() != selected && tab->isViewLoaded()) tab->viewIfLoaded()->hide();
    }
}

void TabBarController::showSelected(int previous, bool animated) {
    ViewController* leaving = nullptr;
    if (previous >= 0 && previous < static_cast<int>(tabs_.size())) {
        leaving = tabs_[static_cast<std::size_t>(previous)].get();
    }
    ViewController* arriving = selectedViewController();
    const bool shown = isAppearingOrAppeared();
    // The phone's tab switch: the arriving screen's view is made and told it will appear,
    // then the leaving one disappears, then the arriving one has appeared.
    if (shown && arriving != nullptr) arriving->loadViewIfNeeded();
    if (shown && arriving != nullptr) arriving->beginAppearanceTransition(true, animated);
    placeSelected();
    if (shown && leaving != nullptr) {
        leaving->beginAppearanceTransition(false, animated);
        leaving->endAppearanceTransition();
    }
    if (shown && arriving != nullptr) arriving->endAppearanceTransition();
}

void TabBarController::userSelectTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    // Guarded: the delegate may change the tabs while it is told (a replaced tab lives on until
    // control is back in the loop).
    QPointer<ViewController> chosen = tabs_[static_cast<std::size_t>(index)];
    if (!chosen->tabBarItem().isEnabled()) return;
    if (delegate_ != nullptr && !delegate_->shouldSelectViewController(*this, *chosen)) return;
    // A tap on the tab already selected skips the swap, yet the delegate is both asked and told.
    if (index != selectedIndex_) {
        const int previous = selectedIndex_;
        selectedIndex_ = index;
        showSelected(previous, false);
    }
    // Swapping the screens runs their appearance code, which may destroy the chosen one, so the
    // guard is checked again.
    if (delegate_ != nullptr && chosen != nullptr) delegate_->didSelectViewController(*this, *chosen);
}

void TabBarController::childDestroyed(ViewController& child) {
    // The match is by address, so this must run before the child's QPointer is cleared.
    const auto gone = std::find(tabs_.begin(), tabs_.end(), &child);
    if (gone == tabs_.end()) return;
    tabs_.erase(gone);
    if (selectedIndex_ >= static_cast<int>(tabs_.size())) selectedIndex_ = 0;
    rebuildBar();
    placeSelected();
}

}  // namespace peregra::platform::ui
