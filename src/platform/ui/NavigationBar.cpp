/*
 * Builds the title and buttons for one NavigationItem and paints the bar behind them. showItem
 * stores what to show and calls rebuild, which drops the old buttons, makes new ones connected to
 * their items or to the back callback, and ends in layoutButtons; a resize repeats only that last
 * step. Buttons look up their tint when they paint, so a change of tint needs a repaint and no
 * rebuild. The lists hold guarded pointers, which is why each use checks for null.
 */
#include "platform/ui/NavigationBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyboardButton.h"
#include "platform/ui/NavigationItem.h"

namespace peregra::platform::ui {

namespace {
constexpr int edgeMargin = 8;
constexpr int barIconSize = 24;
constexpr int textSize = 17;
const QColor defaultBarColor(248, 248, 248);
const QColor hairlineColor(198, 198, 200);

QFont barFont(bool bold) {
    QFont font;
    font.setPixelSize(textSize);
    font.setBold(bold);
    return font;
}

// Disabled wins over pressed. The alpha is replaced, not multiplied, so a half-transparent tint
// ends at the same 0.35 or 0.45 as an opaque one.
QColor shaded(QColor color, bool enabled, bool down) {
    if (!enabled)
        color.setAlphaF(0.35F);
    else if (down)
        color.setAlphaF(0.45F);
    return color;
}
}  // namespace

BarButton::BarButton(std::shared_ptr<BarButtonItem> item, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)) {
    setCursor(Qt::PointingHandCursor);
    reachByKeyboard(*this);
    if (const BarButtonItem* made = item_.get()) {
        // The enabled state is copied once, here, whereas painting reads the title, image and
        // style from the item each time.
        setEnabled(made->isEnabled());
        setText(QString::fromStdString(made->title()));
    }
    setObjectName(QStringLiteral("barButton"));
}

// A back button has no item, so sizeHint and paintEvent deal with back_ before they touch item_.
BarButton::BarButton(const std::string& title, QColor tint, QWidget* parent)
    : QAbstractButton(parent), back_(true), backTitle_(title), backTint_(tint) {
    setCursor(Qt::PointingHandCursor);
    reachByKeyboard(*this);
    setText(QString::fromStdString(title));
    setObjectName(QStringLiteral("backButton"));
}

// The first valid colour wins: the back button's own, the item's, the bar's, then system blue. An
// invalid QColor means "not set" throughout.
QColor BarButton::effectiveTint() const {
    if (back_ && backTint_.isValid()) return backTint_;
    if (const BarButtonItem* item = item_.get(); item != nullptr && item->tintColor().isValid()) {
        return item->tintColor();
    }
    if (auto* bar = qobject_cast<View*>(parentWidget())) return bar->tintColor();
    return View::systemBlue();
}

QSize BarButton::sizeHint() const {
    const int h = static_cast<int>(NavigationBar::height);
    if (back_) {
        const QFontMetrics metrics(barFont(false));
        const int textWidth = backTitle_.empty() ? 0 : metrics.horizontalAdvance(text()) + 6;
        // A title 60 wide gives 22 + 66 + 6 = 94; with no title the button is 28 wide, enough for
        // the chevron, which ends at x 17.
        return QSize(22 + textWidth + 6, h);
    }
    const BarButtonItem* item = item_.get();
    if (item == nullptr) return QSize(0, h);
    // Flexible space takes no room: layoutButtons packs the buttons from both edges and leaves the
    // gap in the middle.
    if (item->systemItem() == BarButtonItem::SystemItem::flexibleSpace) return QSize(0, h);
    if (item->systemItem() == BarButtonItem::SystemItem::fixedSpace) {
        return QSize(qRound(item->width()), h);
    }
    if (item->systemItem() == BarButtonItem::SystemItem::add) return QSize(36, h);
    if (!item->image().isNull()) return QSize(barIconSize + 14, h);
    const QFontMetrics metrics(barFont(item->style() == BarButtonItem::Style::done));
    // The title is drawn centred, so the 16 extra pixels leave 8 on each side.
    return QSize(metrics.horizontalAdvance(QString::fromStdString(item->title())) + 16, h);
}

void BarButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = shaded(effectiveTint(), isEnabled(), isDown());
    const QRectF area(rect());
    if (back_) {
        // The chevron, then the previous screen's title.
        QPainterPath chevron;
        const double cy = area.center().y();
        chevron.moveTo(17, cy - 10);
        chevron.lineTo(7, cy);
        chevron.lineTo(17, cy + 10);
        painter.setPen(QPen(tint, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
        if (!backTitle_.empty()) {
            painter.setFont(barFont(false));
            painter.drawText(area.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
        return;
    }
    const BarButtonItem* item = item_.get();
    if (item == nullptr || item->isSpace()) return;
    if (item->systemItem() == BarButtonItem::SystemItem::add) {
        const QPointF c = area.center();
        painter.setPen(QPen(tint, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() - 10, c.y()), QPointF(c.x() + 10, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() + 10));
        return;
    }
    if (!item->image().isNull()) {
        const Image& image = item->image();
        QSizeF size = image.size();
        // The image is fitted into the icon square with its proportions kept: 48 x 32 becomes 24 x
        // 16, centred below.
        size.scale(QSizeF(barIconSize, barIconSize), Qt::KeepAspectRatio);
        // An invalid fill stands for an image that is not a template and so takes no tint.
        const QColor fill = image.drawsAsTemplate(true) ? tint : QColor();
        const QPixmap pixmap = image.pixmap(size, devicePixelRatioF(), fill);
        const QPointF origin(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
        // The dimming for a disabled button sits in the tint, which an untinted image does not
        // use, so the same 0.35 is applied as opacity.
        if (!fill.isValid() && !isEnabled()) painter.setOpacity(0.35);
        painter.drawPixmap(origin, pixmap);
        return;
    }
    painter.setPen(tint);
    painter.setFont(barFont(item->style() == BarButtonItem::Style::done));
    painter.drawText(area, Qt::AlignCenter, QString::fromStdString(item->title()));
}

NavigationBar::NavigationBar(QWidget* parent) : View(parent) {
    setObjectName(QStringLiteral("navigationBar"));
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("navigationTitle"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(barFont(true));
    setTitleColor(titleColor_);
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::setBackgroundImage(std::optional<Image> image) {
    backgroundImage_ = std::move(image);
    update();
    emit lookChanged();
}

void NavigationBar::setShadowImage(std::optional<Image> image) {
    shadowImage_ = std::move(image);
    update();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
    emit lookChanged();
}

void NavigationBar::setBarTintColor(const QColor& color) {
    barTintColor_ = color;
    update();
}

void NavigationBar::setTitleColor(const QColor& color) {
    titleColor_ = color;
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, color);
    titleLabel_->setPalette(palette);
}

bool NavigationBar::isTransparent() const {
    // An image that is set but null makes the bar transparent; no image at all means the plain
    // colour fill. paintEvent relies on the same distinction.
    return backgroundImage_.has_value() && backgroundImage_->isNull();
}

void NavigationBar::tintColorDidChange() {
    for (const auto* list : {&leftButtons_, &rightButtons_}) {
        for (const auto& entry : *list) {
            if (BarButton* button = entry.data()) button->update();
        }
    }
    if (BarButton* back = backButton_.data()) back->update();
}

// No backTitle means no back button, while an empty one gives a bare chevron. A null item empties
// the bar.
void NavigationBar::showItem(NavigationItem* item, std::optional<std::string> backTitle, QColor backTint,
                             std::function<void()> goBack) {
    item_ = item;
    backTitle_ = std::move(backTitle);
    backTint_ = backTint;
    goBack_ = std::move(goBack);
    rebuild();
}

void NavigationBar::clearButtons() {
    // Later: the button being clicked may be the one that asked for this.
    const auto drop = [](QPointer<BarButton>& entry) {
        if (BarButton* button = entry.data()) {
            // Hidden at once, since the deletion waits for the event loop and the old button would
            // otherwise stay visible among the new ones.
            button->hide();
            button->deleteLater();
        }
        entry = nullptr;
    };
    drop(backButton_);
    for (auto& button : leftButtons_) drop(button);
    for (auto& button : rightButtons_) drop(button);
    leftButtons_.clear();
    rightButtons_.clear();
}

void NavigationBar::rebuild() {
    clearButtons();
    NavigationItem* item = item_.data();
    if (item == nullptr) {
        titleLabel_->clear();
        return;
    }
    titleLabel_->setText(QString::fromStdString(item->title()));
    const bool hasLeft = !item->leftBarButtonItems().empty();
    // Left items take the back button's place, even if the list holds nothing but null entries.
    if (backTitle_ && !hasLeft && !item->hidesBackButton()) {
        auto* back = new BarButton(*backTitle_, backTint_, this);
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (goBack_) {
                // Called through a copy, because going back may lead to showItem, which replaces
                // goBack_ while it is still running.
                auto goBack = goBack_;
                goBack();
            }
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        back->show();
        backButton_ = back;
    }
    const auto make = [this](const std::shared_ptr<BarButtonItem>& barItem) {
        auto* button = new BarButton(barItem, this);
        std::weak_ptr<BarButtonItem> weakItem = barItem;
        connect(button, &QAbstractButton::clicked, this, [weakItem] {
            // The lock keeps the item alive while trigger runs, even if the handler replaces the
            // bar's items. The weak pointer means the connection itself does not own the item.
            if (auto strong = weakItem.lock()) strong->trigger();
        });
        button->show();
        return QPointer<BarButton>(button);
    };
    for (const auto& barItem : item->leftBarButtonItems()) {
        if (barItem) leftButtons_.push_back(make(barItem));
    }
    for (const auto& barItem : item->rightBarButtonItems()) {
        if (barItem) rightButtons_.push_back(make(barItem));
    }
    // Runs last because it needs the finished buttons; it also replaces the full title set above
    // with one that fits.
    layoutButtons();
}

void NavigationBar::layoutButtons() {
    const int h = static_cast<int>(height);
    int left = edgeMargin;
    if (BarButton* back = backButton_.data()) {
        const QSize size = back->sizeHint();
        back->setGeometry(left - 4, 0, size.width(), h);
        // A back button 94 wide sits at 8 - 4 = 4 and ends at 98, which is where the next left
        // button starts.
        left += size.width() - 4;
    }
    for (const auto& entry : leftButtons_) {
        BarButton* button = entry.data();
        if (button == nullptr) continue;
        const QSize size = button->sizeHint();
        button->setGeometry(left, 0, size.width(), h);
        left += size.width();
    }
    int right = width() - edgeMargin;
    // The first right item is the outermost. In a bar 400 wide, a button 36 wide goes to 392 - 36
    // = 356 and a second one 50 wide to 306.
    for (const auto& entry : rightButtons_) {
        BarButton* button = entry.data();
        if (button == nullptr) continue;
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(right, 0, size.width(), h);
    }
    // The title stays centred on the bar, as wide as the buttons leave room for.
    const int room = std::max(0, std::min(width() / 2 - left, right - width() / 2) - 4);
    // The tighter side sets both halves. With a width of 400, left at 98 and right at 356, the
    // room is min(102, 156) - 4 = 98, so the title spans 102 to 298. Where the buttons reach the
    // middle, the room is 0 and the title vanishes.
    titleLabel_->setGeometry(width() / 2 - room, 0, room * 2, h);
    const QFontMetrics metrics(titleLabel_->font());
    // Cut from the item's full title, not from the label's text, so a bar that grows wider shows
    // more of it again.
    titleLabel_->setText(metrics.elidedText(QString::fromStdString(shownTitle()), Qt::ElideRight, room * 2));
}

// Matches by address, so an equal but separate item is not found. The result is null for an item
// that is not on the bar, and the button lasts only until the next rebuild.
BarButton* NavigationBar::buttonFor(const BarButtonItem& item) const {
    for (const auto* list : {&leftButtons_, &rightButtons_}) {
        for (const auto& entry : *list) {
            BarButton* button = entry.data();
            if (button != nullptr && button->item() == &item) return button;
        }
    }
    return nullptr;
}

std::string NavigationBar::shownTitle() const {
    const NavigationItem* item = item_.data();
    return item != nullptr ? item->title() : std::string();
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutButtons();
}

void NavigationBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect();
    if (backgroundImage_) {
        if (!backgroundImage_->isNull()) {
            painter.drawPixmap(area, backgroundImage_->pixmap(QSizeF(area.size()), devicePixelRatioF()));
        }
    } else {
        QColor color = barTintColor_.isValid() ? barTintColor_ : defaultBarColor;
        // Only the default colour is made slightly see-through (245 of 255); a bar tint colour
        // keeps the alpha it was given.
        if (translucent_ && !barTintColor_.isValid()) color.setAlpha(245);
        painter.fillRect(area, color);
    }
    if (!shadowImage_) {
        // With no shadow image set, the hairline is drawn unless the bar is transparent; a null
        // shadow image removes the line altogether. QRect's bottom is the last row inside the
        // rectangle, so in a bar 44 high the line fills row 43.
        if (!isTransparent()) painter.fillRect(QRect(0, area.bottom(), area.width(), 1), hairlineColor);
    } else if (!shadowImage_->isNull()) {
        painter.drawPixmap(QRect(0, area.bottom(), area.width(), 1),
                           shadowImage_->pixmap(QSizeF(area.width(), 1), devicePixelRatioF()));
    }
}

}  // namespace peregra::platform::ui
