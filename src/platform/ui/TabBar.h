#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

class TabBarItem;

// One tab's button: the item's image (the selected image while selected) above its title, in
// the bar's tint while selected and in grey otherwise.
class TabBarButton : public QAbstractButton {
    Q_OBJECT

public:
    TabBarButton(TabBarItem& item, QWidget* parent);
    TabBarItem* item() const { return item_.data(); }
    void setSelectedTab(bool selected);
    bool isSelectedTab() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TabBarItem> item_;
    bool selected_ = false;
};

// The bar along the bottom of a tab bar controller.
class TabBar : public View {
    Q_OBJECT

public:
    // The buttons' row; the bar is taller by the phone's bottom safe area.
    static constexpr double buttonsHeight = 49;
    static constexpr double height = 83;

    explicit TabBar(QWidget* parent = nullptr);
    ~TabBar() override;

    // An invalid colour: the default background.
    QColor barTintColor() const { return barTintColor_; }
    void setBarTintColor(const QColor& color);
    // The colour of unselected items.
    QColor unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(const QColor& color);

    // Called by the tab bar controller.
    void setItems(const std::vector<TabBarItem*>& items, std::function<void(int)> tapped);
    void setSelectedIndex(int index);
    TabBarButton* button(int index) const;
    int count() const { return static_cast<int>(buttons_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();

    std::vector<QPointer<TabBarButton>> buttons_;
    QColor barTintColor_;
    QColor unselectedTint_ = QColor(142, 142, 147);
};

}  // namespace peregra::platform::ui
