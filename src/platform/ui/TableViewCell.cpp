/*
 * Builds one table row from child widgets and a painted background, and reports taps and drags on
 * its controls as signals without acting on them itself. The setters record state or create and
 * remove controls, and those that affect geometry end in layoutParts, which reads from the control
 * pointers what exists: a null pointer means the control takes no room. layoutParts places the
 * controls and the content view, then has layoutStandardParts arrange the labels and image inside
 * the content view. paintEvent draws the background, accessory and separator on the cell itself,
 * so child widgets appear on top of them.
 */
#include "platform/ui/TableViewCell.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardButton.h"
#include "platform/ui/TableView.h"

namespace peregra::platform::ui {

namespace {
// Widths in pixels. The accessory width, separator inset and delete control width are used for
// painting as well as layout, so a change moves both together.
constexpr int kDeleteControlWidth = 44;
constexpr int kReorderControlWidth = 40;
constexpr int kDeleteConfirmationWidth = 82;
constexpr int kAccessoryWidth = 32;
constexpr int kSeparatorInset = 16;
const QColor kSeparatorColor(198, 198, 200);
const QColor kSelectedColor(209, 209, 214);
}  // namespace

// The red round minus of a deletable row in editing mode.
class TableViewCell::DeleteControl : public QAbstractButton {
public:
    explicit DeleteControl(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("deleteControl");
        // The control shows no text, so this name is all a screen reader has. The context is
        // spelled out because the class has no Q_OBJECT of its own; it is the one tr() uses in
        // TableViewCell, so both "Delete" texts share a translation.
        setAccessibleName(QCoreApplication::translate("peregra::platform::ui::TableViewCell", "Delete"));
        setCursor(Qt::PointingHandCursor);
        reachByKeyboard(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The circle is 22 across in a control 44 wide and as high as the row, so the area that
        // takes a tap is larger than the drawing.
        const QRectF circle(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(circle);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(circle.center().x() - 6, circle.center().y() - 1.25, 12, 2.5), 1, 1);
    }
};

// The three grey lines a movable row shows in editing mode; dragging them moves the row.
class TableViewCell::ReorderControl : public QWidget {
public:
    // The cell is both the parent and the object whose signals are emitted, so cell_ stays valid
    // for as long as this control exists.
    explicit ReorderControl(TableViewCell* cell) : QWidget(cell), cell_(cell) {
        setObjectName("reorderControl");
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(174, 174, 178), 2, Qt::SolidLine, Qt::RoundCap));
        const double cx = width() / 2.0, cy = height() / 2.0;
        for (int i = -1; i <= 1; ++i)
            painter.drawLine(QPointF(cx - 9, cy + i * 5), QPointF(cx + 9, cy + i * 5));
    }
    void mousePressEvent(QMouseEvent* event) override {
        dragging_ = true;
        // An ignored press would travel on to the parent widgets. Accepting it keeps the drag
        // here.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        emit cell_->reorderDragMoved(viewportY(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        // Cleared before the signal goes out, so no member is touched after the handlers have run.
        dragging_ = false;
        emit cell_->reorderDragEnded(viewportY(event));
    }

private:
    // Gives the pointer's height in the coordinates of the cell's parent, which stay put while the
    // cell itself is moved by the drag. With the cell at y = 88, a pointer 10 below its top gives
    // 98. The cell must have a parent by then.
    double viewportY(QMouseEvent* event) const {
        return mapTo(cell_->parentWidget(), event->position().toPoint()).y();
    }
    TableViewCell* cell_;
    bool dragging_ = false;
};

TableViewCell::TableViewCell(Style style, QWidget* parent) : View(parent), style_(style) {
    installAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // layoutParts uses contentView_ without a null check, so it has to exist before the cell gets
    // its first size.
    contentView_ = new View(this);
    contentView_->setObjectName("contentView");
    setSize(320, 44);
}

TableViewCell::~TableViewCell() = default;

// Creates the label on first use, so a cell pays only for the labels it is asked for. The pointer
// is taken by reference because layoutStandardParts reads the member: it must already hold the new
// label when the layout runs.
QLabel* TableViewCell::standardLabel(QLabel*& label, const char* name, double points, const char* color) {
    if (label == nullptr) {
        label = new QLabel(contentView_);
        label->setObjectName(name);
        QFont font = label->font();
        font.setPointSizeF(points);
        label->setFont(font);
        label->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
        layoutStandardParts();
        // A child added to a parent that is already visible stays hidden until shown explicitly.
        label->show();
    }
    return label;
}

QLabel* TableViewCell::textLabel() { return standardLabel(textLabel_, "textLabel", 13, "black"); }

QLabel* TableViewCell::detailTextLabel() {
    return standardLabel(detailTextLabel_, "detailTextLabel", 10, "#6D6D72");
}

QLabel* TableViewCell::imageView() {
    if (imageView_ == nullptr) {
        imageView_ = new QLabel(contentView_);
        imageView_->setObjectName("imageView");
        imageView_->setScaledContents(true);
        layoutStandardParts();
        imageView_->show();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(Accessory accessory) {
    accessory_ = accessory;
    // The accessory takes its width from the content view, so a new type needs a layout as well as
    // a repaint.
    layoutParts();
    update();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    update();
}

// The second argument is ignored: the highlight changes at the next repaint, without animation.
void TableViewCell::setSelected(bool selected, bool) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

TableView* TableViewCell::tableView() const { return table_.data(); }

std::vector<QAbstractButton*> TableViewCell::swipeActionButtons() const { return swipeButtons_; }

void TableViewCell::setTable(TableView* table) { table_ = table; }

void TableViewCell::setSeparatorVisible(bool visible) {
    if (separatorVisible_ == visible) return;
    separatorVisible_ = visible;
    update();
}

// Can be called repeatedly: a control that is still wanted is kept, so its signal is connected
// only once. Only the Delete style gets a control on the leading side; other styles show none.
void TableViewCell::setEditingControls(bool editing, EditingStyle style, bool movable) {
    editing_ = editing;
    editingStyle_ = style;
    movable_ = movable;
    const bool wantsDelete = editing && style == EditingStyle::Delete;
    if (wantsDelete && deleteControl_ == nullptr) {
        deleteControl_ = new DeleteControl(this);
        connect(deleteControl_, &QAbstractButton::clicked, this, &TableViewCell::deleteControlTapped);
    }
    if (!wantsDelete && deleteControl_ != nullptr) {
        delete deleteControl_;
        deleteControl_ = nullptr;
    }
    const bool wantsReorder = editing && movable;
    if (wantsReorder && reorderControl_ == nullptr) reorderControl_ = new ReorderControl(this);
    if (!wantsReorder && reorderControl_ != nullptr) {
        delete reorderControl_;
        reorderControl_ = nullptr;
    }
    // Leaving editing mode also closes an open confirmation.
    if (!editing) setShowsDeleteConfirmation(false);
    if (deleteControl_) deleteControl_->show();
    if (reorderControl_) reorderControl_->show();
    layoutParts();
}

void TableViewCell::setShowsDeleteConfirmation(bool shows) {
    if (shows && deleteConfirmation_ == nullptr) {
        auto* button = new QPushButton(tr("Delete"), this);
        button->setObjectName("deleteConfirmation");
        reachByKeyboard(*button);
        button->setFlat(true);
        button->setStyleSheet(
            "QPushButton { background: #FF3B30; color: white; border: none; font-size: 15px; }");
        connect(button, &QAbstractButton::clicked, this, &TableViewCell::deleteConfirmationTapped);
        deleteConfirmation_ = button;
        button->show();
    }
    if (!shows && deleteConfirmation_ != nullptr) {
        // This can run from the button's own clicked signal, so the button is hidden now and
        // destroyed later by the event loop. The pointer is cleared at once so that layoutParts
        // stops making room for it.
        deleteConfirmation_->hide();
        deleteConfirmation_->deleteLater();
        deleteConfirmation_ = nullptr;
    }
    layoutParts();
}

// Replaces the whole set of buttons; an empty list closes the actions. The old buttons are hidden
// and destroyed later, since one of them may be the sender of the click being handled.
void TableViewCell::setSwipeActions(const std::vector<std::pair<std::string, QColor>>& actions) {
    for (QAbstractButton* button : swipeButtons_) {
        button->hide();
        button->deleteLater();
    }
    swipeButtons_.clear();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(actions[i].first), this);
        button->setObjectName("swipeAction");
        reachByKeyboard(*button);
        button->setFlat(true);
        button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; "
                                      "font-size: 15px; padding: 0 14px; }")
                                  .arg(actions[i].second.name(QColor::HexArgb)));
        // The index is captured by value and is the action's position in the list passed in, so
        // the receiver must look it up in a list of the same order.
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit swipeActionTapped(i); });
        swipeButtons_.push_back(button);
        button->show();
    }
    layoutParts();
}

void TableViewCell::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutParts();
}

// Works out the free span between the controls, then slides the content left by the width of
// whatever is open. At width 320 with delete control and reorder handle, the content spans 44 to
// 280. With the confirmation open it spans -38 to 198, ending where the confirmation begins.
void TableViewCell::layoutParts() {
    const int w = width(), h = height();
    int left = 0, right = w;
    if (deleteControl_ != nullptr) left = kDeleteControlWidth;
    if (reorderControl_ != nullptr) {
        reorderControl_->setGeometry(w - kReorderControlWidth, 0, kReorderControlWidth, h);
        right -= kReorderControlWidth;
    }
    // Must match the condition in paintEvent, which draws the accessory in the room left free
    // here.
    if (!editing_ && accessory_ != Accessory::None) right -= kAccessoryWidth;
    // Open actions push the content out to the leading side, as a finger would.
    int shift = 0;
    if (deleteConfirmation_ != nullptr) {
        deleteConfirmation_->setGeometry(right - kDeleteConfirmationWidth, 0, kDeleteConfirmationWidth, h);
        deleteConfirmation_->raise();
        shift = kDeleteConfirmationWidth;
    }
    // Buttons are placed from the trailing edge inwards, so the first action is the outermost. At
    // width 320, buttons of 76 and 90 start at 244 and 154, and the content shifts by 166.
    int x = w;
    for (QAbstractButton* button : swipeButtons_) {
        const int bw = std::max(76, button->sizeHint().width());
        x -= bw;
        button->setGeometry(x, 0, bw, h);
        button->raise();
    }
    // Replaces the confirmation's shift instead of adding to it.
    if (!swipeButtons_.empty()) shift = w - x;
    // The delete control slides out with the content while the confirmation shows.
    if (deleteControl_ != nullptr) deleteControl_->setGeometry(-shift, 0, kDeleteControlWidth, h);
    contentView_->setGeometry(left - shift, 0, std::max(0, right - left), h);
    layoutStandardParts();
    update();
}

// Arranges image and labels within the content view. In a row 44 high the image is 32 square at x
// = 16, so the text starts at 60; without a pixmap the image takes no room and the text starts at
// 16.
void TableViewCell::layoutStandardParts() {
    const int w = contentView_->width(), h = contentView_->height();
    int x = kSeparatorInset;
    if (imageView_ != nullptr && imageView_->pixmap().isNull() == false) {
        const int side = std::min(h - 12, 36);
        imageView_->setGeometry(x, (h - side) / 2, side, side);
        x += side + 12;
    } else if (imageView_ != nullptr) {
        imageView_->setGeometry(x, 0, 0, 0);
    }
    const int textWidth = std::max(0, w - x - 8);
    // Stacks the two labels with a gap of 2 and centres the pair. With heights 20 and 16 in a row
    // of 44, the title starts at 3 and the detail at 25.
    if (style_ == Style::Subtitle && detailTextLabel_ != nullptr) {
        const int th = textLabel_ ? textLabel_->sizeHint().height() : 0;
        const int dh = detailTextLabel_->sizeHint().height();
        const int top = (h - th - dh - 2) / 2;
        if (textLabel_) textLabel_->setGeometry(x, top, textWidth, th);
        detailTextLabel_->setGeometry(x, top + th + 2, textWidth, dh);
    } else {
        // Both labels cover the same area; aligning the detail to the right keeps it apart from a
        // title at the left, as long as both texts fit.
        if (textLabel_) textLabel_->setGeometry(x, 0, textWidth, h);
        if (detailTextLabel_) detailTextLabel_->setGeometry(x, 0, textWidth, h);
        if (detailTextLabel_) detailTextLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A cell with selection style None can still be selected; it just does not show it.
    const bool highlighted = selected_ && selectionStyle_ != SelectionStyle::None;
    painter.fillRect(rect(), highlighted ? kSelectedColor : QColor(Qt::white));
    if (!editing_ && accessory_ != Accessory::None) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double cx = width() - kAccessoryWidth / 2.0, cy = height() / 2.0;
        if (accessory_ == Accessory::DisclosureIndicator) {
            painter.setPen(QPen(QColor(196, 196, 199), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QPolygonF({QPointF(cx - 3, cy - 6), QPointF(cx + 3, cy), QPointF(cx - 3, cy + 6)}));
        } else {
            painter.setPen(QPen(QColor(0, 122, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QPolygonF({QPointF(cx - 6, cy), QPointF(cx - 2, cy + 4), QPointF(cx + 6, cy - 5)}));
        }
    }
    if (separatorVisible_) {
        painter.setPen(QPen(kSeparatorColor, 1));
        // The line starts at 16, or at 60 beside a delete control. It does not move when the
        // content slides aside.
        const int left = kSeparatorInset + (deleteControl_ ? kDeleteControlWidth : 0);
        painter.drawLine(left, height() - 1, width(), height() - 1);
    }
}

}  // namespace peregra::platform::ui
