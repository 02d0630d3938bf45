#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class QLabel;

namespace peregra::platform::ui {

class BarButtonItem;
class NavigationItem;

// The button a bar shows for one bar button item (or the back button), drawn in the item's
// tint, else the bar's.
class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    BarButton(std::shared_ptr<BarButtonItem> item, QWidget* parent);
    // The back button: a chevron and `title`.
    BarButton(const std::string& title, QColor tint, QWidget* parent);
    BarButtonItem* item() const { return item_.get(); }
    bool isBackButton() const { return back_; }
    QColor effectiveTint() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<BarButtonItem> item_;
    bool back_ = false;
    std::string backTitle_;
    QColor backTint_;
};

// The bar at the top of a navigation stack: back button, left items, title, right items.
// Its look: the default is an almost opaque light background with a hairline shadow at the
// bottom. A background image that is the null Image makes the bar transparent (the screen
// shows through, and the screen's view reaches up under the bar when the bar is translucent);
// a null shadow image removes the hairline; std::nullopt gives the defaults back.
class NavigationBar : public View {
    Q_OBJECT

public:
    static constexpr double height = 44;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    const std::optional<Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<Image> image);
    const std::optional<Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<Image> image);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // An invalid colour: the default background.
    QColor barTintColor() const { return barTintColor_; }
    void setBarTintColor(const QColor& color);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    // Transparent: the background image is set and null.
    bool isTransparent() const;

    // What the bar shows now: `item`'s title and buttons, and a back button titled
    // `backTitle` (tinted `backTint` when valid) when `backTitle` is set. Called by the
    // navigation controller.
    void showItem(NavigationItem* item, std::optional<std::string> backTitle, QColor backTint,
                  std::function<void()> goBack);

    // For tests and screens: the back button (null when none is shown), the button showing
    // `item`, and the title shown.
    BarButton* backButton() const { return backButton_.data(); }
    BarButton* buttonFor(const BarButtonItem& item) const;
    std::string shownTitle() const;

signals:
    void lookChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tintColorDidChange() override;

private:
    void rebuild();
    void layoutButtons();
    void clearButtons();

    std::optional<Image> backgroundImage_;
    std::optional<Image> shadowImage_;
    bool translucent_ = true;
    QColor barTintColor_;
    QColor titleColor_ = Qt::black;

    QPointer<NavigationItem> item_;
    std::optional<std::string> backTitle_;
    QColor backTint_;
    std::function<void()> goBack_;
    QLabel* titleLabel_ = nullptr;
    QPointer<BarButton> backButton_;
    std::vector<QPointer<BarButton>> leftButtons_;
    std::vector<QPointer<BarButton>> rightButtons_;
};

}  // namespace peregra::platform::ui
