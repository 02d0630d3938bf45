/*
 * Builds a row of tab buttons from a list of items and paints bar and buttons by hand.
 * TabBar::setItems makes a button for each item, ties its click to the callback with the tab's
 * index and shares out the width. New buttons start unselected, so setSelectedIndex has to follow.
 * A button watches its item through a QPointer, refreshes when the item emits changed, and takes
 * its colours from the parent bar as it paints.
 */
#include "platform/ui/TabBar.h"

#include <QPainter>

#include "platform/ui/KeyboardButton.h"
#include "platform/ui/TabBarItem.h"

namespace peregra::platform::ui {

namespace {
constexpr double iconSide = 26;
}

TabBarButton::TabBarButton(TabBarItem& item, QWidget* parent) : QAbstractButton(parent), item_(&item) {
    setObjectName(QStringLiteral("tabBarButton"));
    reachByKeyboard(*this);
    setCursor(Qt::PointingHandCursor);
    setText(QString::fromStdString(item.title()));
    setEnabled(item.isEnabled());
    connect(&item, &TabBarItem::changed, this, [this] {
        TabBarItem* watched = item_.data();
        if (watched == nullptr) return;
        setText(QString::fromStdString(watched->title()));
        setEnabled(watched->isEnabled());
        update();
    });
}

void TabBarButton::setSelectedTab(bool selected) {
    selected_ = selected;
    update();
}

void TabBarButton::paintEvent(QPaintEvent* /*event*/) {
    TabBarItem* item = item_.data();
    // The item is not owned and may be destroyed before the button, which then paints nothing.
    if (item == nullptr) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto* bar = qobject_cast<TabBar*>(parentWidget());
    QColor color = selected_ ? (bar != nullptr ? bar->tintColor() : View::systemBlue())
                             : (bar != nullptr ? bar->unselectedItemTintColor() : QColor(142, 142, 147));
    if (!isEnabled()) color.setAlphaF(0.4F);
    const Image& image = selected_ ? item->selectedImage() : item->image();
    const bool hasTitle = !item->title().empty();
    // With a title the icon starts at 6 and the text at 6 + 26 + 2 = 34; without one the icon is
    // centred in the row, at (49 - 26) / 2 = 11.5.
    const double top = hasTitle ? 6 : (TabBar::buttonsHeight - iconSide) / 2;
    if (!image.isNull()) {
        QSizeF size = image.size();
        // The icon fits a 26-unit square with its proportions kept: 52 by 26 becomes 26 by 13, and
        // the origin then adds 6.5 to centre it vertically.
        size.scale(QSizeF(iconSide, iconSide), Qt::KeepAspectRatio);
        const QColor fill = image.drawsAsTemplate(true) ? color : QColor();
        const QPointF origin(width() / 2.0 - size.width() / 2, top + (iconSide - size.height()) / 2);
        // An image not drawn as a template has no fill to carry the faded alpha, so the painter's
        // opacity dims it instead. It is put back to 1 afterwards, or the title, whose colour is
        // already faded, would fade twice.
        if (!fill.isValid() && !isEnabled()) painter.setOpacity(0.4);
        painter.drawPixmap(origin, image.pixmap(size, devicePixelRatioF(), fill));
        painter.setOpacity(1.0);
    }
    if (hasTitle) {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(0, top + iconSide + 2, width(), 14), Qt::AlignHCenter | Qt::AlignTop, text());
    }
    if (item->badgeValue()) {
        const QString badge = QString::fromStdString(*item->badgeValue());
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        // The minimum width equals the height of 18, so a short badge is a circle; text 30 wide
        // gives a pill of 40.
        const double w = std::max(18.0, painter.fontMetrics().horizontalAdvance(badge) + 10.0);
        const QRectF area(width() / 2.0 + 6, 2, w, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawRoundedRect(area, 9, 9);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, badge);
    }
}

TabBar::TabBar(QWidget* parent) : View(parent) { setObjectName(QStringLiteral("tabBar")); }

TabBar::~TabBar() = default;

void TabBar::setBarTintColor(const QColor& color) {
    barTintColor_ = color;
    update();
}

void TabBar::setUnselectedItemTintColor(const QColor& color) {
    unselectedTint_ = color;
    // Buttons read this colour only as they paint, so those still alive are asked to repaint.
    for (const auto& button : buttons_) {
        if (button) button->update();
    }
}

void TabBar::setItems(const std::vector<TabBarItem*>& items, std::function<void(int)> tapped) {
    for (auto& button : buttons_) {
        if (button) {
            // A tap can lead back here through the callback, so the old buttons are hidden now and
            // deleted from the event loop, not while one of them is still emitting clicked.
            button->hide();
            button->deleteLater();
        }
    }
    buttons_.clear();
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto* button = new TabBarButton(*items[index], this);
        const int tab = static_cast<int>(index);
        connect(button, &QAbstractButton::clicked, this, [tapped, tab] {
            if (tapped) tapped(tab);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        buttons_.emplace_back(button);
    }
    layoutButtons();
}

void TabBar::setSelectedIndex(int index) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // An index that matches no button leaves them all unselected.
        if (buttons_[i]) buttons_[i]->setSelectedTab(static_cast<int>(i) == index);
    }
}

TabBarButton* TabBar::button(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)].data();
}

void TabBar::layoutButtons() {
    if (buttons_.empty()) return;
    const double each = static_cast<double>(width()) / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i]) continue;
        // Both edges are rounded from the exact position, so neighbours share an edge and leave no
        // gap: three tabs in 100 pixels get edges 0, 33, 67 and 100.
        const int left = qRound(each * static_cast<double>(i));
        const int right = qRound(each * static_cast<double>(i + 1));
        buttons_[i]->setGeometry(left, 0, right - left, static_cast<int>(buttonsHeight));
    }
}

void TabBar::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutButtons();
}

void TabBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), barTintColor_.isValid() ? barTintColor_ : QColor(248, 248, 248));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(198, 198, 200));
}

}  // namespace peregra::platform::ui
