#pragma once

#include <QColor>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class QAbstractButton;
class QLabel;

namespace peregra::platform::ui {

class TableView;

// One row's view. A cell belongs to one row for its whole life: tables make a fresh cell per row
// and discard it when the row leaves the screen. The cell's own subviews go into contentView,
// which the cell moves aside for the editing controls and swipe actions.
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Style { Default, Subtitle };
    enum class SelectionStyle { None, Default };
    enum class Accessory { None, DisclosureIndicator, Checkmark };
    enum class EditingStyle { None, Delete, Insert };

    explicit TableViewCell(Style style = Style::Default, QWidget* parent = nullptr);
    ~TableViewCell() override;

    Style cellStyle() const { return style_; }
    View* contentView() const { return contentView_; }
    // Made on first use, inside the content view.
    QLabel* textLabel();
    QLabel* detailTextLabel();
    QLabel* imageView();

    Accessory accessoryType() const { return accessory_; }
    void setAccessoryType(Accessory accessory);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated);

    // The table that shows the cell, or null before it is shown.
    TableView* tableView() const;

    // The controls the table puts on the row, for tests and accessibility; null when absent.
    QAbstractButton* deleteControl() const { return deleteControl_; }
    QAbstractButton* deleteConfirmationButton() const { return deleteConfirmation_; }
    QWidget* reorderControl() const { return reorderControl_; }
    std::vector<QAbstractButton*> swipeActionButtons() const;

    // What the table that shows the cell puts on it; called by that table only.
    void setTable(TableView* table);
    void setSeparatorVisible(bool visible);
    void setEditingControls(bool editing, EditingStyle style, bool movable);
    void setShowsDeleteConfirmation(bool shows);
    void setSwipeActions(const std::vector<std::pair<std::string, QColor>>& actions);

signals:
    // The user's use of the controls the table put on the row, for the table.
    void deleteControlTapped();
    void deleteConfirmationTapped();
    void swipeActionTapped(std::size_t index);
    // A drag of the reorder handle, at `y` in the coordinates of the cell's parent.
    void reorderDragMoved(double y);
    void reorderDragEnded(double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class DeleteControl;
    class ReorderControl;

    void layoutParts();
    // Makes `label` on first use: the standard text parts differ only in name, size and colour.
    QLabel* standardLabel(QLabel*& label, const char* name, double points, const char* color);
    void layoutStandardParts();

    Style style_;
    View* contentView_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* detailTextLabel_ = nullptr;
    QLabel* imageView_ = nullptr;
    Accessory accessory_ = Accessory::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
    bool separatorVisible_ = false;
    bool editing_ = false;
    EditingStyle editingStyle_ = EditingStyle::None;
    bool movable_ = false;
    QPointer<TableView> table_;
    QAbstractButton* deleteControl_ = nullptr;
    QAbstractButton* deleteConfirmation_ = nullptr;
    QWidget* reorderControl_ = nullptr;
    std::vector<QAbstractButton*> swipeButtons_;
};

}  // namespace peregra::platform::ui
