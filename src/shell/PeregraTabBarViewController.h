#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TabBarController.h"
#include "shell/MainTabBar.h"

namespace peregra {

struct AppServices;
struct DBRoute;
struct PlaceRoute;
class RouteMapScreen;

// The main tab bar: five tabs fixed by index (0 profile, 1 search, 2 the go tab, 3 map,
// 4 route places editor), the route under composition and route mode. It is its own delegate:
// selecting the go tab validates the route and switches route mode.
class PeregraTabBarViewController : public platform::ui::TabBarController,
                                    public platform::ui::TabBarControllerDelegate,
                                    public MainTabBar {
    Q_OBJECT

public:
    static constexpr int profileTab = 0;
    static constexpr int searchTab = 1;
    static constexpr int goTab = 2;
    static constexpr int mapTab = 3;
    static constexpr int editorTab = 4;

    explicit PeregraTabBarViewController(std::shared_ptr<const AppServices> services);
    ~PeregraTabBarViewController() override;

    // First-load guard: 0 until the first-load work has run, then 1.
    std::int64_t counter = 0;
    // True while the map shows a computed route.
    bool routeMode = false;
    // The route under composition, shared by reference with the screens; never replaced.
    const std::shared_ptr<DBRoute> routePlaces;

    // The platform's view-did-load callback: selects tab 0 and, the first time only, becomes
    // its own delegate, seeds the store, loads every tab's screen and saves the store.
    void viewDidLoad() override;

    // Keeps the route under composition in the local store for `userName`, saved at every change
    // from then on, so that closing the window loses nothing. With `restoreKept` (a log-in from
    // the stored token) the route kept for that user comes back first; without (a log-in through
    // the form) the route starts empty and what was kept goes. Done with the first load when
    // called before it.
    void keepRouteFor(std::string userName, bool restoreKept);

    bool shouldSelectViewController(platform::ui::TabBarController& tabBarController,
                                    platform::ui::ViewController& viewController) override;
    void didSelectViewController(platform::ui::TabBarController& tabBarController,
                                 platform::ui::ViewController& viewController) override;

    // Whether `route` can be computed: at least two stops, neither end a tag. Shows the
    // failure's alert.
    bool validateRoute(const std::vector<std::shared_ptr<PlaceRoute>>& route);
    // Selects the map tab and switches route mode, telling the map screen.
    void toggleRouteMode();
    // Sets the go item's image and selected image to the asset `name`.
    void setGoItemImage(const std::string& name);

    std::shared_ptr<DBRoute> routeUnderComposition() const override { return routePlaces; }
    bool isRouteMode() const override { return routeMode; }
    void startRouteMode() override;
    void leaveRouteMode() override;
    void selectSearchTab() override { setSelectedIndex(searchTab); }
    void reloadRouteEditor() override;
    ProfileScreen* profileScreen() const override;

private:
    RouteMapScreen* mapScreen() const;
    void startKeepingRoute();

    std::optional<std::string> keptFor_;
    bool restoreKept_ = false;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
