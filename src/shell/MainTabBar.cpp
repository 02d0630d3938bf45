/*
 * Finds a screen's tab bar by a cast, which gives null when the screen has none or one of another
 * type.
 */
#include "shell/MainTabBar.h"

#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace peregra {

MainTabBar* MainTabBar::of(const platform::ui::ViewController& screen) {
    return dynamic_cast<MainTabBar*>(screen.tabBarController());
}

}  // namespace peregra
