/*
 * Finds the main tab bar above a screen and reaches through it to the shared route, the route
 * editor and the profile screen. The three functions start from mainTabBar and turn its null into
 * a null answer or no action.
 */
#include "places/MainTabs.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewController.h"
#include "shell/PeregraTabBarViewController.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
// The cast gives null both for a screen without a tab bar and for one inside another kind of tab
// bar.
PeregraTabBarViewController* mainTabBar(const ui::ViewController& screen) {
    return dynamic_cast<PeregraTabBarViewController*>(screen.tabBarController());
}
}  // namespace

std::shared_ptr<DBRoute> routeUnderComposition(const ui::ViewController& screen) {
    PeregraTabBarViewController* tabs = mainTabBar(screen);
    return tabs != nullptr ? tabs->routePlaces : nullptr;
}

void reloadRouteEditor(const ui::ViewController& screen) {
    PeregraTabBarViewController* tabs = mainTabBar(screen);
    if (tabs == nullptr) return;
    const auto& tabScreens = tabs->viewControllers();
    const auto index = static_cast<std::size_t>(PeregraTabBarViewController::editorTab);
    if (tabScreens.size() <= index) return;
    ui::ViewController* editor = tabScreens[index].get();
    // When the tab holds a navigation stack, the editor is the stack's root, even if another
    // screen lies on top of it.
    if (auto* stack = dynamic_cast<ui::NavigationController*>(editor)) editor = stack->rootViewController();
    auto* list = dynamic_cast<ui::TableViewController*>(editor);
    // An editor that has not loaded yet reads the route when it does.
    if (list != nullptr && list->isViewLoaded()) list->tableView().reloadData();
}

ProfileScreen* profileScreen(const ui::ViewController& screen) {
    PeregraTabBarViewController* tabs = mainTabBar(screen);
    return tabs != nullptr ? tabs->profileScreen() : nullptr;
}

}  // namespace peregra
