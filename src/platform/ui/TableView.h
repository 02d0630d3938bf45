#pragma once

#include <QPointF>
#include <QPointer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ContextualAction.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableRowGeometry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {

class FocusRing;
class TableView;

// What a table shows. Only the cells of visible rows are asked for, each time a row comes into
// view, and every call must return a fresh cell: the table owns it from then on and discards it
// when the row scrolls away.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 IndexPath indexPath) = 0;

    // A section title gives a plain header when the delegate provides no header view.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }

    virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return true; }
    // Called when the user confirms deleting (or inserting) a row. The data source changes its
    // data, then tells the table, usually with deleteRows.
    virtual void commitEditingStyle(TableView&, TableViewCell::EditingStyle, IndexPath) {}
    // Rows show a reorder handle in editing mode only when this says so.
    virtual bool canMoveRowAtIndexPath(TableView&, IndexPath) { return false; }
    // The user moved a row; the table has already moved it on screen.
    virtual void moveRowAtIndexPath(TableView&, IndexPath /*from*/, IndexPath /*to*/) {}
};

// Told of the user's interactions and asked for the table's look. Scroll events are here as
// well, since a table is a scroll view.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    // A value below 0 (automaticDimension) means the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}

    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}

    virtual TableViewCell::EditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return TableViewCell::EditingStyle::Delete;
    }
    // The actions a trailing swipe reveals; nullptr falls back to editActionsForRowAtIndexPath.
    virtual std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
        TableView&, IndexPath) {
        return nullptr;
    }
    // The older form of the same: row actions in order from the trailing edge.
    virtual std::vector<std::shared_ptr<ContextualAction>> editActionsForRowAtIndexPath(TableView&,
                                                                                        IndexPath) {
        return {};
    }

    // Section headers and footers; heights below 0 mean automatic (the table's section header or
    // footer height, or a title's height when the data source gives a title).
    virtual std::unique_ptr<QWidget> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual double heightForHeaderInSection(TableView&, int) { return -1; }
    virtual std::unique_ptr<QWidget> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual double heightForFooterInSection(TableView&, int) { return -1; }

    // Every change of the content offset, whoever made it.
    virtual void scrollViewDidScroll(TableView&) {}
    virtual void scrollViewWillBeginDragging(TableView&) {}
    // The user lifted the finger after dragging the content.
    virtual void scrollViewDidEndDragging(TableView&, bool /*willDecelerate*/) {}
};

// A vertically scrolling list of sections and rows. It is virtualised: the content is as tall
// as all rows together, but cells exist only for the rows that intersect the visible part, and
// a cell that leaves it is discarded. Row heights come from rowHeight or the delegate.
//
// The keyboard: Tab gives the list the focus (a tap does not) and the focus ring shows on one
// row, at first the selected row or the first one in view. Up and Down move it a row, Page Up
// and Page Down a screenful, Home and End to the ends, scrolling it into view; Space or Return
// taps it; Left opens its swipe actions (which Tab then reaches) and Right closes them.
class TableView : public View {
    Q_OBJECT
public:
    enum class SeparatorStyle { None, SingleLine };
    enum class RowAnimation { None, Fade, Automatic };
    static constexpr double automaticDimension = -1;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Not owned: each must outlive the table or be cleared (set to null) before it goes.
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // Forgets every cell, asks the data source again and shows the visible rows anew. The
    // selection is cleared.
    void reloadData();
    // The data source has already removed these rows; the table removes their cells, moves the
    // rows below up and checks the new row counts with the data source.
    void deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);

    int numberOfSections() const { return geometry_.numberOfSections(); }
    int numberOfRowsInSection(int section) const;
    // The cell of a visible row, or null when the row is not on screen.
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The row at a point of the table's own coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(QPointF point) const;
    // In content coordinates.
    QRectF rectForRowAtIndexPath(IndexPath indexPath) const;

    // The row under the keyboard's focus ring while the list has the focus.
    std::optional<IndexPath> indexPathForFocusedRow() const;
    // The row of a cell the table shows.
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // What holds the rows, their headers and footers and the table's header and footer views.
    QWidget* contentViewport() const;

    // Selection: one row at most. Selecting by code calls no delegate method.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    // Editing mode shows a delete control on each editable row whose editing style is delete
    // and a reorder handle on each movable row.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);

    // Shown behind the rows, sized to the table; owned by the table. Null removes it.
    void setBackgroundView(std::unique_ptr<QWidget> view);
    QWidget* backgroundView() const { return backgroundView_; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    // Views above the first and below the last section, as wide as the table and as high as
    // their own height; owned by the table. Null removes them. They show unless they hide
    // themselves (hide() on the view), and keep their place in the content while hidden.
    void setTableHeaderView(std::unique_ptr<QWidget> view);
    QWidget* tableHeaderView() const { return tableHeaderView_; }
    void setTableFooterView(std::unique_ptr<QWidget> view);
    QWidget* tableFooterView() const { return tableFooterView_; }

    // Scrolling. The offset is the content point at the table's top-left corner. Offsets set by
    // code are taken as given (a header that absorbs the scroll sets the offset back); the
    // user's scrolling stays within the content, pulling past its ends springs back.
    QPointF contentOffset() const { return contentOffset_; }
    void setContentOffset(QPointF offset, bool animated = false);
    double contentHeight() const { return geometry_.contentHeight(); }
    QSizeF contentSize() const { return QSizeF(width(), contentHeight()); }
    // Off: the user's drags and the wheel no longer move the content (taps and swipes still
    // work); offsets set by code still do.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    void scrollToRow(IndexPath indexPath, bool animated = false);

    // What the user's gestures end in, for callers that drive the table as a user would.
    // Taps a row: selection, or closing open swipe actions or a delete confirmation.
    void userTapRow(IndexPath indexPath);
    // Finishes a drag of a row's reorder handle: moves the row on screen and tells the data
    // source. Refused (false) outside editing mode or when the row cannot move.
    bool userMoveRow(IndexPath from, IndexPath to);
    // Finishes a trailing swipe on a row: shows its swipe actions. False when it has none.
    bool userSwipeRow(IndexPath indexPath);
    // The titles of a row's swipe actions, and running one as swiping and tapping it does (for
    // assistive technology, which cannot swipe). False when the row has no such action.
    std::vector<std::string> swipeActionTitles(IndexPath indexPath);
    bool userPerformSwipeAction(IndexPath indexPath, const std::string& title);
    // The row whose swipe actions are open, if any.
    std::optional<IndexPath> indexPathForSwipedRow() const { return swiped_; }
    void closeSwipeActions();
    // The user drags the content by dy points (positive moves the content up) and lets go.
    void userScroll(double dy);
    // A turn of the mouse wheel reads as a short drag: will-begin, the scroll, did-end (not
    // decelerating), so that "dragged to the end" works with the wheel as with the finger.
    // Turns that follow each other more closely than wheelGesturePause (by the events' own
    // timestamps) make one gesture of the user's hand, though each reads as a drag.
    static constexpr std::chrono::milliseconds wheelGesturePause{1000};

    // Row currently asking for a delete confirmation (the delete control was tapped).
    std::optional<IndexPath> indexPathForDeleteConfirmation() const { return confirming_; }

signals:
    // The user begins a scrolling gesture: a drag of the content (userScroll included), or a
    // wheel turn after a pause of wheelGesturePause or more, or after a drag. Sent before the
    // gesture's first scroll event reaches the delegate.
    void scrollGestureBegan();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class Viewport;
    void queryCounts(std::vector<int>& counts);
    void computeLayout(const std::vector<int>& counts);
    void layoutVisible();
    void discardAll();
    void installCell(IndexPath indexPath);
    void positionCell(TableViewCell& cell, IndexPath indexPath) const;
    void positionSupplementaryViews();
    void applyCellState(TableViewCell& cell, IndexPath indexPath);
    void applyOffset(QPointF offset);
    // A drag of dy points as the delegate hears it: will-begin, the scroll, did-end.
    void dragContent(double dy);
    double maxOffsetY() const;
    double viewportHeight() const;
    double tableHeaderHeight() const;
    double tableFooterHeight() const;
    bool validIndexPath(IndexPath indexPath) const;
    std::vector<std::shared_ptr<ContextualAction>> swipeActionsFor(IndexPath indexPath);

    // From the cells' controls.
    void deleteControlTapped(TableViewCell& cell);
    void deleteConfirmationTapped(TableViewCell& cell);
    void swipeActionTapped(TableViewCell& cell, std::size_t index);
    // The keyboard's row: moved by `delta` rows through the sections, clamped to the ends.
    std::optional<IndexPath> rowAfter(IndexPath from, int delta) const;
    std::optional<IndexPath> firstRow() const;
    void ensureFocusedRow();
    void focusRow(IndexPath indexPath);
    QRect focusedRowArea() const;
    // Reorder handle drag, in viewport coordinates.
    void reorderDragMoved(TableViewCell& cell, double viewportY);
    void reorderDragEnded(TableViewCell& cell, double viewportY);

    // Gesture tracking in the viewport.
    void pressAt(QPointF viewportPoint);
    void moveTo(QPointF viewportPoint);
    void releaseAt(QPointF viewportPoint);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 0;
    double sectionFooterHeight_ = 0;
    TableRowGeometry geometry_;
    QPointF contentOffset_;
    std::map<IndexPath, QPointer<TableViewCell>> cells_;
    std::map<int, QPointer<QWidget>> headers_;
    std::map<int, QPointer<QWidget>> footers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> focused_;
    FocusRing* focusRing_ = nullptr;
    std::optional<IndexPath> swiped_;
    std::vector<std::shared_ptr<ContextualAction>> swipedActions_;
    std::optional<IndexPath> confirming_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool loaded_ = false;
    bool scrollEnabled_ = true;
    // The timestamp of the last wheel turn of the wheel gesture under way, if one is.
    std::optional<quint64> lastWheelTurn_;
    int updating_ = 0;  // > 0 while the table is inside an update; layout waits for its end
    int heightsWidth_ = -1;  // the width the row heights were asked for at
    bool needsLayout_ = false;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QPointer<QWidget> backgroundView_;
    QPointer<QWidget> tableHeaderView_;
    QPointer<QWidget> tableFooterView_;
    Viewport* viewport_ = nullptr;

    struct Gesture {
        bool active = false;
        enum class Kind { Undecided, Scroll, Swipe } kind = Kind::Undecided;
        QPointF start;
        QPointF last;
        QPointF startOffset;
        std::optional<IndexPath> row;
    } gesture_;
};

}  // namespace peregra::platform::ui
