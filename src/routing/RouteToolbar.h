#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/ui/Toolbar.h"

namespace peregra::platform::ui {
class BarButtonItem;
class Button;
}  // namespace peregra::platform::ui

namespace peregra {

// The route editor's row of actions over the whole route, above its list: "Reverse" (which
// needs two stops or more) and, given its action, "Import GPX…".
class RouteToolbar : public platform::ui::Toolbar {
    Q_OBJECT

public:
    RouteToolbar(std::function<void()> reverse, std::function<void()> importGpx);
    ~RouteToolbar() override;

    // Follows the number of stops of the route.
    void update(std::size_t stops);

    platform::ui::Button* reverseButton() const { return buttonForItem(0); }
    // Null without an import action.
    platform::ui::Button* importButton() const { return items().size() > 2 ? buttonForItem(2) : nullptr; }

private:
    std::shared_ptr<platform::ui::BarButtonItem> reverse_;
};

}  // namespace peregra
