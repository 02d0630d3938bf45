/*
 * Builds the toolbar's items once and afterwards only switches "Reverse" on or off through update.
 * The header finds buttons by position, so "Reverse" must stay item 0 and the import item 2,
 * behind the flexible space.
 */
#include "routing/RouteToolbar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace peregra {

namespace ui = platform::ui;

RouteToolbar::RouteToolbar(std::function<void()> reverse, std::function<void()> importGpx) {
    reverse_ = ui::BarButtonItem::makeTitle(tr("Reverse").toStdString(), ui::BarButtonItem::Style::plain,
                                            [reverse = std::move(reverse)](ui::BarButtonItem&) {
                                                if (reverse) reverse();
                                            });
    std::vector<std::shared_ptr<ui::BarButtonItem>> items{reverse_};
    // Without an import action neither the space nor the button is added, which leaves a single
    // item and makes importButton return null.
    if (importGpx) {
        items.push_back(ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::flexibleSpace));
        items.push_back(ui::BarButtonItem::makeTitle(
            tr("Import GPX\u2026").toStdString(), ui::BarButtonItem::Style::plain,
            [importGpx = std::move(importGpx)](ui::BarButtonItem&) { importGpx(); }));
    }
    setItems(std::move(items));
    // Starts with "Reverse" disabled until the owner reports its stops.
    update(0);
}

RouteToolbar::~RouteToolbar() = default;

void RouteToolbar::update(std::size_t stops) {
    const bool reversible = stops >= 2;
    reverse_->setEnabled(reversible);
    // The item's button may not exist, hence the null test; when it does, it is kept in step with
    // the item.
    if (ui::Button* button = reverseButton()) button->setEnabled(reversible);
}

}  // namespace peregra
