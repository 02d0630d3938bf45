#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

class BarButtonItem;
class Button;

// A bar of items in a row (44 points high): titled items become buttons in the tint colour, a
// flexible space takes what is left, a fixed space its width. A tap on an item's button
// triggers the item.
class Toolbar : public View {
    Q_OBJECT

public:
    static constexpr double defaultHeight = 44;

    explicit Toolbar(QWidget* parent = nullptr);
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The window's width (or the current one) and the bar's height.
    void sizeToFit();
    // The button shown for item `index`; null for a space.
    Button* buttonForItem(std::size_t index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<Button*> buttons_;
};

}  // namespace peregra::platform::ui
