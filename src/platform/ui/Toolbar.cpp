/*
 * Lays out a row of bar items, with a button for each titled item and empty room for each space.
 * Setting the items rebuilds the buttons, and both that and a resize run the layout, which
 * measures the fixed parts first and then divides what is left among the flexible spaces.
 */
#include "platform/ui/Toolbar.h"

#include <QFontMetrics>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace peregra::platform::ui {

namespace {
constexpr double margin = 16;
constexpr double gap = 8;

double naturalWidth(const BarButtonItem& item) {
    if (item.systemItem() == BarButtonItem::SystemItem::fixedSpace) return item.width();
    if (item.isSpace()) return 0;
    QFont font;
    font.setPixelSize(17);
    // Bold text is wider, so it is measured with the weight setItems gives the button.
    font.setBold(item.style() == BarButtonItem::Style::done);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(item.title())) + 8;
}
}  // namespace

Toolbar::Toolbar(QWidget* parent) : View(parent) {
    setBackgroundColor(QColor(247, 247, 247));
    setSize(390, static_cast<int>(defaultHeight));
}

Toolbar::~Toolbar() = default;

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    for (Button* button : buttons_) delete button;
    buttons_.clear();
    items_ = std::move(items);
    for (const auto& item : items_) {
        if (!item || item->isSpace()) {
            // A null entry keeps buttons_ index for index with items_, which layoutItems and
            // buttonForItem rely on.
            buttons_.push_back(nullptr);
            continue;
        }
        auto* button = new Button(this);
        button->setTitle(item->title());
        button->setBold(item->style() == BarButtonItem::Style::done);
        if (item->tintColor().isValid()) button->setTitleColor(item->tintColor());
        button->setEnabled(item->isEnabled());
        // The button does not keep its item alive; a tap after the item is gone does nothing.
        std::weak_ptr<BarButtonItem> weak = item;
        button->setAction([weak] {
            if (auto held = weak.lock()) held->trigger();
        });
        button->show();
        buttons_.push_back(button);
    }
    layoutItems();
}

void Toolbar::sizeToFit() {
    const QWidget* host = window() != this ? window() : nullptr;
    setSize(host != nullptr ? host->width() : width(), static_cast<int>(defaultHeight));
}

Button* Toolbar::buttonForItem(std::size_t index) const {
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void Toolbar::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutItems();
}

void Toolbar::layoutItems() {
    double fixed = 0;
    int flexible = 0;
    for (const auto& item : items_) {
        if (item && item->systemItem() == BarButtonItem::SystemItem::flexibleSpace) {
            ++flexible;
        } else if (item) {
            fixed += naturalWidth(*item);
        }
    }
    // With width 390 and items of 40, flexible and 20, spare is 390 - 32 - 60 - 16 = 282, so the
    // last item ends at 374, one margin from the edge. Subtracting 1.0 rather than 1 keeps an
    // empty list from wrapping the unsigned size.
    const double spare = std::max(0.0, width() - 2 * margin - fixed - gap * (items_.size() - 1.0));
    double x = margin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        double itemWidth = 0;
        if (item && item->systemItem() == BarButtonItem::SystemItem::flexibleSpace) {
            itemWidth = flexible > 0 ? spare / flexible : 0;
        } else if (item) {
            itemWidth = naturalWidth(*item);
        }
        if (buttons_[i] != nullptr) buttons_[i]->setFrame(QRectF(x, 0, itemWidth, height()));
        x += itemWidth + gap;
    }
}

}  // namespace peregra::platform::ui
