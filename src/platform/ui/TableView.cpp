/*
 * Shows a sectioned list of rows by keeping child widgets only for the parts that meet the visible
 * window of the content. Counts and heights from the data source and delegate become a
 * TableRowGeometry, and layoutVisible compares it with contentOffset_ to create, place and drop
 * cells, headers and footers. Mouse, wheel, keyboard and reorder input ends in a change of offset,
 * selection, open swipe actions or row order, followed by a layout where positions may have
 * changed. The map of cells is keyed by index path, so deletes and moves renumber it together with
 * the stored paths before new geometry is computed. While updating_ is above zero a layout is only
 * noted, because cells and geometry may disagree at that point.
 */
#include "platform/ui/TableView.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/Diagnostic.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/UiLog.h"

namespace peregra::platform::ui {

namespace {
constexpr double kTitleHeaderHeight = 28;
// A press that stays under this distance on both axes is still a tap: a move by (5, 7) decides
// nothing, one by (0, 8) does.
constexpr double kDragThreshold = 8;

// Puts `view` (or nothing) in `slot`, under `parent`, and returns it. The view it replaces is
// hidden at once, so that nothing painted from now on shows it, and deleted later, since the
// call may come from inside one of its own events.
QWidget* replaceView(QPointer<QWidget>& slot, std::unique_ptr<QWidget> view, QWidget& parent) {
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    // Cleared before the null check, so that passing no view leaves the slot empty rather than
    // pointing at a widget that is about to be deleted.
    slot = nullptr;
    if (!view) return nullptr;
    view->setParent(&parent);
    // setParent has already made `parent` the owner, so the unique_ptr must let go here, or the
    // widget would be deleted twice.
    slot = view.release();
    return slot.data();
}
}  // namespace

// The content's window: cells, section headers and footers, the table header and footer are
// its children, placed at their content position minus the offset. It takes the gestures that
// the cells leave to it.
class TableView::Viewport : public QWidget {
public:
    explicit Viewport(TableView* table) : QWidget(table), table_(table) {
        setObjectName("tableViewport");
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The base class ignores the event, so other buttons pass on to the parent widget.
        // Accepting the left press is what makes Qt send the following moves and the release to
        // this widget.
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        table_->pressAt(event->position());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        table_->moveTo(event->position());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
        table_->releaseAt(event->position());
        event->accept();
    }

private:
    TableView* table_;
};

TableView::TableView(QWidget* parent) : View(parent) {
    installAccessibility();
    setObjectName("tableView");
    setFocusPolicy(Qt::TabFocus);
    viewport_ = new Viewport(this);
    viewport_->setGeometry(rect());
    setBackgroundColor(Qt::white);
    // The ring asks for its area through this callback and is not told of changes, so code that
    // scrolls or moves the focused row has to call refresh() afterwards.
    focusRing_ = new FocusRing(*this, [this] { return focusedRowArea(); });
}

TableView::~TableView() {
    // Neither is asked anything while the cells go: either may be going already.
    dataSource_ = nullptr;
    delegate_ = nullptr;
}

// Nothing is asked of the new source here. Clearing loaded_ makes the next layoutVisible do a full
// reload, once the table is visible.
void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    loaded_ = false;
}

void TableView::setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

// Heights are baked into geometry_ when it is computed, so a changed default needs a reload.
// Before the first load it is enough to store it, since that load will read it.
void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    if (loaded_) reloadData();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    if (loaded_) reloadData();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    if (loaded_) reloadData();
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return geometry_.numberOfRows(section);
}

// Validity is judged by the counts in geometry_, those of the last computed layout, and not by
// what the data source would answer now. A path can therefore be valid here although the source
// has already dropped its row.
bool TableView::validIndexPath(IndexPath indexPath) const {
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

// Negative answers count as zero, and no data source means no sections. The result goes to the
// caller and leaves geometry_ alone, which lets deleteRows compare old and new counts before it
// accepts them.
void TableView::queryCounts(std::vector<int>& counts) {
    counts.clear();
    if (dataSource_ == nullptr) return;
    const int sections = std::max(0, dataSource_->numberOfSections(*this));
    for (int s = 0; s < sections; ++s)
        counts.push_back(std::max(0, dataSource_->numberOfRowsInSection(*this, s)));
}

// A negative height from the delegate means that it has no opinion, and the table's default
// applies; zero is a real answer and is kept. With -1 from the delegate, a default header height
// of 0 and a title from the data source, the header becomes 28 high. The caller supplies the
// counts, so rows that are already known can be measured again without asking for counts.
void TableView::computeLayout(const std::vector<int>& counts) {
    std::vector<TableRowGeometry::SectionHeights> sections(counts.size());
    for (std::size_t s = 0; s < counts.size(); ++s) {
        TableRowGeometry::SectionHeights& section = sections[s];
        const int index = static_cast<int>(s);
        double header = delegate_ ? delegate_->heightForHeaderInSection(*this, index) : -1;
        if (header < 0) {
            header = sectionHeaderHeight_;
            if (header <= 0 && dataSource_ && dataSource_->titleForHeaderInSection(*this, index)) {
                header = kTitleHeaderHeight;
            }
        }
        section.header = header;
        for (int r = 0; r < counts[s]; ++r) {
            double height = delegate_ ? delegate_->heightForRowAtIndexPath(*this, {index, r}) : -1;
            section.rows.push_back(height < 0 ? rowHeight_ : height);
        }
        double footer = delegate_ ? delegate_->heightForFooterInSection(*this, index) : -1;
        section.footer = footer < 0 ? sectionFooterHeight_ : footer;
    }
    geometry_ = TableRowGeometry(tableHeaderHeight(), sections, tableFooterHeight());
    // Remembered so that resizeEvent measures the rows again only when the width really differs
    // from the one these heights were made for.
    heightsWidth_ = width();
}

double TableView::tableHeaderHeight() const {
    const QWidget* header = tableHeaderView_.data();
    return header ? header->height() : 0;
}

double TableView::tableFooterHeight() const {
    const QWidget* footer = tableFooterView_.data();
    return footer ? footer->height() : 0;
}

double TableView::viewportHeight() const { return viewport_->height(); }

// Content of 1000 in a window of 600 can scroll to 400; content shorter than the window gives 0,
// not a negative limit, which keeps the clamps against it well formed.
double TableView::maxOffsetY() const { return std::max(0.0, contentHeight() - viewportHeight()); }

// The rectangle is in content coordinates; callers subtract contentOffset_ to get a place in the
// viewport. An invalid path gives an empty rectangle at the origin.
QRectF TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    if (!validIndexPath(indexPath)) return {};
    const TableRowGeometry::Span row = geometry_.row(indexPath);
    return QRectF(0, row.top, viewport_->width(), row.bottom - row.top);
}

// Throws away the cells, headers, footers and row state, then asks for everything again. updating_
// is raised so that a delegate or data source that triggers a layout while being asked does not
// run one on half-built state, and it must be lowered before the final layout, which would
// otherwise only be noted. focused_ is kept: ensureFocusedRow fits it to the new rows when focus
// or a key needs it.
void TableView::reloadData() {
    ++updating_;
    discardAll();
    selected_.reset();
    swiped_.reset();
    confirming_.reset();
    std::vector<int> counts;
    queryCounts(counts);
    computeLayout(counts);
    loaded_ = true;
    --updating_;
    // Offsets left beyond the shorter content are brought back.
    const double y = std::clamp(contentOffset_.y(), std::min(0.0, contentOffset_.y()), maxOffsetY());
    // The lower bound of the clamp follows a negative offset, so content being pulled past its top
    // stays there: -30 stays -30, while 700 with a limit of 400 becomes 400. applyOffset does its
    // own layout and tells the delegate; without a change the layout still has to run, since the
    // old views are gone.
    if (y != contentOffset_.y()) {
        applyOffset(QPointF(contentOffset_.x(), y));
    } else {
        layoutVisible();
    }
}

// Deletion is deferred because a reload can start inside a cell's own signal, for example when a
// confirmed delete makes the data source reload. Hiding at once keeps the old cells from showing
// until the event loop deletes them.
void TableView::discardAll() {
    for (auto& [path, cell] : cells_) {
        if (cell) {
            cell->hide();
            cell->deleteLater();
        }
    }
    cells_.clear();
    for (auto* views : {&headers_, &footers_}) {
        for (auto& [section, view] : *views) {
            if (view) {
                view->hide();
                view->deleteLater();
            }
        }
        views->clear();
    }
}

// Brings the child widgets in line with geometry_ and contentOffset_: it works out which parts
// meet the window, drops views that left it, makes the missing ones and places them all. Existing
// cells are reused as they are, so a scroll does not ask the data source again for rows that stay
// in sight.
void TableView::layoutVisible() {
    if (updating_ > 0) {
        needsLayout_ = true;
        return;
    }
    needsLayout_ = false;
    if (!loaded_) {
        // The first load waits until the table is on screen, as its owner finishes setting up.
        if (dataSource_ == nullptr || !isVisible()) return;
        // reloadData sets loaded_ and comes back into this method for the actual layout, so the
        // recursion is one level deep and nothing is left to do here.
        reloadData();
        return;
    }
    const double top = contentOffset_.y();
    const double bottom = top + viewportHeight();
    std::set<IndexPath> wanted;
    std::set<int> wantedHeaders, wantedFooters;
    for (int s = 0; s < geometry_.numberOfSections(); ++s) {
        const TableRowGeometry::Span section = geometry_.section(s);
        // Spans are half open: with a window of 400 to 1000, a section that ends at 400 or starts
        // at 1000 is out.
        if (section.bottom <= top || section.top >= bottom) continue;
        const TableRowGeometry::Span header = geometry_.header(s);
        // A header of no height is not wanted, so the delegate is not asked for its view. The
        // footer test below works the same way.
        if (header.bottom > header.top && header.top < bottom && header.bottom > top) wantedHeaders.insert(s);
        const TableRowGeometry::Span footer = geometry_.footer(s);
        if (footer.bottom > footer.top && footer.top < bottom && footer.bottom > top) wantedFooters.insert(s);
    }
    const std::vector<IndexPath> meeting = geometry_.rowsMeeting(top, bottom);
    wanted.insert(meeting.begin(), meeting.end());
    // Rows that left the screen lose their cell, unless the user is interacting with it.
    for (auto it = cells_.begin(); it != cells_.end();) {
        // The map holds guarded pointers, so a cell deleted elsewhere reads as null. Its entry
        // must go, or the row would count as having a cell and get no new one. In the next test an
        // empty swiped_ or confirming_ differs from every path and so protects no row.
        if (!it->second) {
            it = cells_.erase(it);
        } else if (!wanted.contains(it->first) && it->first != swiped_ && it->first != confirming_) {
            it->second->hide();
            it->second->deleteLater();
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* views : {&headers_, &footers_}) {
        const auto& keep = views == &headers_ ? wantedHeaders : wantedFooters;
        for (auto it = views->begin(); it != views->end();) {
            if (!it->second || !keep.contains(it->first)) {
                if (it->second) {
                    it->second->hide();
                    it->second->deleteLater();
                }
                it = views->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int s : wantedHeaders) {
        if (headers_.contains(s)) continue;
        // The delegate's view comes first and the title label is only the fallback. Footers have
        // no such fallback: without a delegate view their space stays empty.
        std::unique_ptr<QWidget> view = delegate_ ? delegate_->viewForHeaderInSection(*this, s) : nullptr;
        if (!view && dataSource_) {
            if (auto title = dataSource_->titleForHeaderInSection(*this, s)) {
                auto label = std::make_unique<QLabel>(QString::fromStdString(*title).toUpper());
                label->setContentsMargins(16, 6, 16, 4);
                label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
                label->setStyleSheet("background: #F2F2F7; color: #6D6D72; font-size: 11px;");
                view = std::move(label);
            }
        }
        if (!view) continue;
        // The viewport becomes the owner and the map only tracks the view. Reparenting also hides
        // a widget, which is why positionSupplementaryViews has to call show() on it later.
        view->setParent(viewport_);
        headers_[s] = view.release();
    }
    for (int s : wantedFooters) {
        if (footers_.contains(s)) continue;
        std::unique_ptr<QWidget> view = delegate_ ? delegate_->viewForFooterInSection(*this, s) : nullptr;
        if (!view) continue;
        view->setParent(viewport_);
        footers_[s] = view.release();
    }
    for (const IndexPath& path : wanted) {
        if (!cells_.contains(path)) installCell(path);
    }
    // This covers the cells that are kept outside the window for an open swipe or confirmation as
    // well, so they move along with the content.
    for (auto& [path, cell] : cells_) {
        if (cell) positionCell(*cell, path);
    }
    positionSupplementaryViews();
    // Comes last because the ring's area depends on the offset and geometry just applied.
    focusRing_->refresh();
}

// Creates the cell for one row and puts it in the map before any further call to the delegate, so
// a delegate that looks the row up in willDisplayCell finds this cell, with its state and place
// already set. show() comes after that, so changes made by the delegate are in place when the cell
// first appears.
void TableView::installCell(IndexPath indexPath) {
    if (dataSource_ == nullptr) return;
    std::unique_ptr<TableViewCell> made = dataSource_->cellForRowAtIndexPath(*this, indexPath);
    if (!made) {
        // A data source that gives no cell still gets an empty row rather than a hole.
        made = std::make_unique<TableViewCell>();
    }
    TableViewCell* cell = made.release();
    cell->setParent(viewport_);
    cell->setTable(this);
    // The handlers capture the cell and not its index path, because deleteRows and userMoveRow
    // renumber rows under living cells. Each handler looks up the current path with
    // indexPathForCell. The connections end with the cell, which sends the signals, so the
    // captured pointer does not outlive it.
    connect(cell, &TableViewCell::deleteControlTapped, this, [this, cell] { deleteControlTapped(*cell); });
    connect(cell, &TableViewCell::deleteConfirmationTapped, this,
            [this, cell] { deleteConfirmationTapped(*cell); });
    connect(cell, &TableViewCell::swipeActionTapped, this,
            [this, cell](std::size_t index) { swipeActionTapped(*cell, index); });
    connect(cell, &TableViewCell::reorderDragMoved, this,
            [this, cell](double y) { reorderDragMoved(*cell, y); });
    connect(cell, &TableViewCell::reorderDragEnded, this,
            [this, cell](double y) { reorderDragEnded(*cell, y); });
    cells_[indexPath] = cell;
    applyCellState(*cell, indexPath);
    positionCell(*cell, indexPath);
    if (delegate_) {
        // The delegate may change the table's footer or background here; the layout that is
        // running places them when it ends.
        ++updating_;
        delegate_->willDisplayCell(*this, *cell, indexPath);
        --updating_;
    }
    cell->show();
}

// Rebuilds the state of a cell from the table's own fields, so it can be repeated whenever the
// path or the mode changes. A row that may not be edited still gets its reorder control if the
// data source lets it move, with the style None; without a delegate an editable row gets the
// delete style.
void TableView::applyCellState(TableViewCell& cell, IndexPath indexPath) {
    cell.setSeparatorVisible(separatorStyle_ == SeparatorStyle::SingleLine);
    cell.setSelected(selected_ == indexPath, false);
    if (editing_ && dataSource_ && dataSource_->canEditRowAtIndexPath(*this, indexPath)) {
        const auto style = delegate_ ? delegate_->editingStyleForRowAtIndexPath(*this, indexPath)
                                     : TableViewCell::EditingStyle::Delete;
        cell.setEditingControls(true, style, dataSource_->canMoveRowAtIndexPath(*this, indexPath));
    } else {
        cell.setEditingControls(
            editing_, TableViewCell::EditingStyle::None,
            editing_ && dataSource_ && dataSource_->canMoveRowAtIndexPath(*this, indexPath));
    }
    cell.setShowsDeleteConfirmation(confirming_ == indexPath);
}

void TableView::positionCell(TableViewCell& cell, IndexPath indexPath) const {
    const QRectF rect = rectForRowAtIndexPath(indexPath);
    // A row spanning 440 to 484 at an offset of 400 lands at y 40 with height 44. Rounding happens
    // after the subtraction.
    cell.setGeometry(
        QRectF(rect.x() - contentOffset_.x(), rect.y() - contentOffset_.y(), rect.width(), rect.height())
            .toRect());
}

void TableView::positionSupplementaryViews() {
    const int w = viewport_->width();
    const int dx = static_cast<int>(std::lround(contentOffset_.x()));
    const int dy = static_cast<int>(std::lround(contentOffset_.y()));
    for (auto& [s, view] : headers_) {
        if (!view) continue;
        const TableRowGeometry::Span header = geometry_.header(s);
        view->setGeometry(-dx, static_cast<int>(std::lround(header.top)) - dy, w,
                          static_cast<int>(std::lround(header.bottom - header.top)));
        view->show();
    }
    for (auto& [s, view] : footers_) {
        if (!view) continue;
        const TableRowGeometry::Span footer = geometry_.footer(s);
        view->setGeometry(-dx, static_cast<int>(std::lround(footer.top)) - dy, w,
                          static_cast<int>(std::lround(footer.bottom - footer.top)));
        view->show();
    }
    // The table header and footer show unless they hid themselves (an indicator that stopped).
    const auto showUnlessHidden = [](QWidget& view) {
        // A widget that was never shown is hidden too, but without the explicit flag, and is shown
        // here. Testing isHidden() alone would leave a newly set header or footer invisible.
        if (!(view.isHidden() && view.testAttribute(Qt::WA_WState_ExplicitShowHide))) view.show();
    };
    if (QWidget* header = tableHeaderView_.data()) {
        header->setGeometry(-dx, -dy, w, header->height());
        showUnlessHidden(*header);
    }
    if (QWidget* footer = tableFooterView_.data()) {
        const int footerHeight = footer->height();
        // The footer is placed from the end of the content: content of 1000, a footer of 50 and an
        // offset of 600 put it at y 350.
        footer->setGeometry(-dx, static_cast<int>(std::lround(contentHeight())) - footerHeight - dy, w,
                            footerHeight);
        showUnlessHidden(*footer);
    }
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second.data();
}

// The rectangle test is needed besides the map, since a cell with an open swipe or confirmation
// stays in the map when its row has scrolled away. The map's order makes the result ascending.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    const double top = contentOffset_.y(), bottom = top + viewportHeight();
    for (const auto& [path, cell] : cells_) {
        const QRectF rect = rectForRowAtIndexPath(path);
        if (cell && rect.bottom() > top && rect.top() < bottom) paths.push_back(path);
    }
    return paths;
}

// Only the vertical position counts, so a point beside the cells still finds the row at that
// height. Section headers, footers and empty space give nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(QPointF point) const {
    return geometry_.rowAt(point.y() + contentOffset_.y());
}

QWidget* TableView::contentViewport() const { return viewport_; }

std::optional<IndexPath> TableView::indexPathForFocusedRow() const {
    if (!hasFocus() || !focused_ || !validIndexPath(*focused_)) return std::nullopt;
    return focused_;
}

std::optional<IndexPath> TableView::firstRow() const {
    for (int s = 0; s < numberOfSections(); ++s) {
        if (numberOfRowsInSection(s) > 0) return IndexPath{s, 0};
    }
    return std::nullopt;
}

// Moves one row at a time and steps over empty sections, in which row 0 and row -1 are both
// invalid. With sections of 3, 0 and 2 rows, two steps down from row 2 of section 0 go to row 0
// and then row 1 of section 2. If the rows run out first, the last row reached is returned.
std::optional<IndexPath> TableView::rowAfter(IndexPath from, int delta) const {
    IndexPath row = from;
    const int step = delta < 0 ? -1 : 1;
    for (int moved = 0; moved != delta; moved += step) {
        IndexPath next = row;
        next.row += step;
        while (!validIndexPath(next)) {
            next.section += step;
            if (next.section < 0 || next.section >= numberOfSections()) return row;  // at an end
            next.row = step > 0 ? 0 : numberOfRowsInSection(next.section) - 1;
        }
        row = next;
    }
    return row;
}

void TableView::focusRow(IndexPath indexPath) {
    if (!validIndexPath(indexPath)) return;
    focused_ = indexPath;
    scrollToRow(indexPath);
    focusRing_->refresh();
}

// Without a focused row the ring surrounds the whole table. The row's rectangle is cut to the
// table's bounds, so a partly scrolled row does not put the ring outside. Viewport and table
// coordinates agree because the viewport fills the table from its origin.
QRect TableView::focusedRowArea() const {
    const auto row = indexPathForFocusedRow();
    if (!row) return rect();
    return rectForRowAtIndexPath(*row).translated(-contentOffset_).toAlignedRect() & rect();
}

void TableView::ensureFocusedRow() {
    if (focused_ && validIndexPath(*focused_)) return;
    // A row that went away leaves the ring on the nearest row of its section.
    if (focused_ && focused_->section >= 0 && focused_->section < numberOfSections() &&
        numberOfRowsInSection(focused_->section) > 0) {
        // A focus on row 5 of a section that now has 3 rows moves to row 2.
        focused_->row = std::clamp(focused_->row, 0, numberOfRowsInSection(focused_->section) - 1);
        return;
    }
    focused_.reset();
    // When the section itself is gone or empty the search starts over: the selected row, then the
    // first visible row, then the first row of the table. With no rows at all focused_ stays
    // empty, and callers have to allow for that.
    std::optional<IndexPath> start = selected_;
    if (!start || !validIndexPath(*start)) {
        const std::vector<IndexPath> visible = indexPathsForVisibleRows();
        start = visible.empty() ? firstRow() : std::optional<IndexPath>(visible.front());
    }
    focused_ = start;
}

void TableView::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    ensureFocusedRow();
    if (focused_) focusRow(*focused_);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    ensureFocusedRow();
    const auto row = indexPathForFocusedRow();
    // The keypad flag is masked out because arrow and Enter keys can carry it without a real
    // modifier being held. Any other modifier leaves the key to the base class.
    if (!row || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return View::keyPressEvent(event);
    // A page is one row less than fits by the default row height: 600 / 44 gives 13, so 12 rows.
    // The inner limit prevents a division by zero and the outer one makes a page at least one row.
    const int page = std::max(1, static_cast<int>(viewportHeight() / std::max(1.0, rowHeight_)) - 1);
    std::optional<IndexPath> target;
    switch (event->key()) {
        case Qt::Key_Up:
            target = rowAfter(*row, -1);
            break;
        case Qt::Key_Down:
            target = rowAfter(*row, 1);
            break;
        case Qt::Key_PageUp:
            target = rowAfter(*row, -page);
            break;
        case Qt::Key_PageDown:
            target = rowAfter(*row, page);
            break;
        case Qt::Key_Home:
            target = firstRow();
            break;
        case Qt::Key_End:
            for (int s = numberOfSections() - 1; s >= 0 && !target; --s) {
                if (numberOfRowsInSection(s) > 0) target = IndexPath{s, numberOfRowsInSection(s) - 1};
            }
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            // A key held down is taken but taps only once; otherwise each repeat would select the
            // row again or undo what the first press opened.
            if (!event->isAutoRepeat()) userTapRow(*row);
            return;
        case Qt::Key_Left:
            event->accept();
            userSwipeRow(*row);
            return;
        case Qt::Key_Right:
            event->accept();
            closeSwipeActions();
            return;
        default:
            return View::keyPressEvent(event);
    }
    event->accept();
    if (target) focusRow(*target);
}

// A cell that deleteRows has taken out of the map gives no path, so handlers that start here do
// nothing for a row that no longer exists.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [path, shown] : cells_) {
        if (shown.data() == &cell) return path;
    }
    return std::nullopt;
}

// At most one row is selected. The delegate is not told here; userTapRow does that for taps. A row
// without a cell needs only selected_, since applyCellState reads it when the cell is made.
void TableView::selectRow(IndexPath indexPath, bool animated) {
    if (!validIndexPath(indexPath)) return;
    if (selected_ && *selected_ != indexPath) {
        if (TableViewCell* old = cellForRowAtIndexPath(*selected_)) old->setSelected(false, animated);
    }
    selected_ = indexPath;
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void TableView::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    confirming_.reset();
    // Needed here since a row with open swipe actions is kept alive off screen, and userSwipeRow
    // opens no new ones while editing.
    closeSwipeActions();
    if (updating_ > 0) {
        needsLayout_ = true;
        return;
    }
    // Cells stay in place and only change their controls. This also takes away the delete
    // confirmation, since confirming_ is already empty.
    for (auto& [path, cell] : cells_) {
        if (cell) applyCellState(*cell, path);
    }
}

void TableView::setBackgroundView(std::unique_ptr<QWidget> view) {
    // The background is a child of the table and not of the viewport, so it stays still while the
    // content scrolls, and it shows through where the viewport has no children because the
    // viewport paints no background of its own.
    QWidget* shown = replaceView(backgroundView_, std::move(view), *this);
    if (shown == nullptr) return;
    shown->setGeometry(rect());
    shown->lower();
    shown->show();
    viewport_->raise();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    if (separatorStyle_ == style) return;
    separatorStyle_ = style;
    for (auto& [path, cell] : cells_) {
        if (cell) cell->setSeparatorVisible(style == SeparatorStyle::SingleLine);
    }
}

void TableView::setTableHeaderView(std::unique_ptr<QWidget> view) {
    replaceView(tableHeaderView_, std::move(view), *viewport_);
    if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::unique_ptr<QWidget> view) {
    replaceView(tableFooterView_, std::move(view), *viewport_);
    if (!loaded_) return;
    // Only the content's end moves; the rows keep their cells.
    std::vector<int> counts = geometry_.rowCounts();
    // The counts come from the current geometry and not from the data source, so they still match
    // the cells in the map even if the source has changed its rows without saying so yet.
    computeLayout(counts);
    layoutVisible();
}

void TableView::setContentOffset(QPointF offset, bool) { applyOffset(offset); }

// The offset is taken as given: callers clamp it, except a finger drag, which may go past the
// ends. The delegate hears of it after the layout, so it can already look up the cells at the new
// position, and only if the offset changed.
void TableView::applyOffset(QPointF offset) {
    const bool changed = offset != contentOffset_;
    contentOffset_ = offset;
    layoutVisible();
    if (changed && delegate_) delegate_->scrollViewDidScroll(*this);
}

void TableView::scrollToRow(IndexPath indexPath, bool animated) {
    if (!validIndexPath(indexPath)) return;
    const QRectF rect = rectForRowAtIndexPath(indexPath);
    double y = contentOffset_.y();
    // Scrolls no further than needed. With a window of 400 at offset 100, a row from 520 to 564
    // gives 164, while a row fully in sight leaves the offset alone. For a row taller than the
    // window the second test wins and shows its bottom end.
    if (rect.top() < y) y = rect.top();
    if (rect.bottom() > y + viewportHeight()) y = rect.bottom() - viewportHeight();
    setContentOffset(QPointF(contentOffset_.x(), std::clamp(y, 0.0, maxOffsetY())), animated);
}

// The data source must have dropped the rows before this call, because its counts are checked
// against the old ones minus the removed rows. The set ignores duplicates and invalid paths, so a
// row named twice is counted once.
void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
    if (!loaded_) {
        reloadData();
        return;
    }
    std::set<IndexPath> removed;
    for (const IndexPath& path : indexPaths) {
        if (validIndexPath(path)) removed.insert(path);
    }
    ++updating_;
    // Cells of removed rows go, fading when asked.
    for (const IndexPath& path : removed) {
        auto it = cells_.find(path);
        if (it == cells_.end()) continue;
        if (TableViewCell* cell = it->second.data()) {
            cell->setTable(nullptr);
            cell->disconnect(this);  // a fading row takes no more taps
            if (animation == RowAnimation::None || !isVisible() || !View::animationsEnabled()) {
                cell->hide();
                cell->deleteLater();
            } else {
                // The fading cell leaves the map below, so layouts neither move nor delete it. The
                // effect and the animation belong to the cell and go with it when the fade ends.
                auto* effect = new QGraphicsOpacityEffect(cell);
                cell->setGraphicsEffect(effect);
                auto* fade = new QPropertyAnimation(effect, "opacity", cell);
                fade->setDuration(200);
                fade->setStartValue(1.0);
                fade->setEndValue(0.0);
                connect(fade, &QPropertyAnimation::finished, cell, &QObject::deleteLater);
                cell->setAttribute(Qt::WA_TransparentForMouseEvents);
                fade->start();
            }
        }
        cells_.erase(it);
    }
    // Gives a remaining row its new number by counting the removed rows above it in its section.
    // With rows 1 and 3 removed, row 0 stays, row 2 becomes 1 and row 4 becomes 2.
    auto shifted = [&removed](IndexPath path) {
        int below = 0;
        for (const IndexPath& gone : removed) {
            if (gone.section == path.section && gone.row < path.row) ++below;
        }
        return IndexPath{path.section, path.row - below};
    };
    std::map<IndexPath, QPointer<TableViewCell>> renumbered;
    // Cells of remaining rows are moved to their new keys and not made again. A new map is filled
    // because changing keys in place could overwrite a neighbour that has not moved yet.
    for (auto& [path, cell] : cells_) renumbered[shifted(path)] = cell;
    cells_ = std::move(renumbered);
    auto follow = [&](std::optional<IndexPath>& path) {
        if (!path) return;
        if (removed.contains(*path)) {
            path.reset();
        } else {
            path = shifted(*path);
        }
    };
    follow(selected_);
    follow(focused_);
    follow(swiped_);
    follow(confirming_);
    if (!swiped_) swipedActions_.clear();
    std::vector<int> expected;
    for (int s = 0; s < geometry_.numberOfSections(); ++s) {
        int count = geometry_.numberOfRows(s);
        for (const IndexPath& gone : removed) {
            if (gone.section == static_cast<int>(s)) --count;
        }
        expected.push_back(count);
    }
    std::vector<int> counts;
    queryCounts(counts);
    // Must come before either way out, as both reloadData and layoutVisible would otherwise stop
    // at noting that a layout is due.
    --updating_;
    if (counts != expected) {
        // The data source disagrees with what it asked for; show what it has now.
        foundation::diagnostic(lcUi(), QtWarningMsg,
                               "Error: table row counts changed other than by the deleted rows; reloading");
        reloadData();
        return;
    }
    computeLayout(counts);
    // Editing style and movability are asked by index path, so renumbered cells have to ask again.
    for (auto& [path, cell] : cells_) {
        if (cell) applyCellState(*cell, path);
    }
    const double y = std::min(contentOffset_.y(), maxOffsetY());
    if (y != contentOffset_.y()) {
        applyOffset(QPointF(contentOffset_.x(), std::max(0.0, y)));
    } else {
        layoutVisible();
    }
}

// The data source can veto actions for a row. If the delegate gives a configuration it is final,
// even with an empty list; editActionsForRowAtIndexPath is asked only when there is none.
std::vector<std::shared_ptr<ContextualAction>> TableView::swipeActionsFor(IndexPath indexPath) {
    if (delegate_ == nullptr || !validIndexPath(indexPath)) return {};
    if (dataSource_ && !dataSource_->canEditRowAtIndexPath(*this, indexPath)) return {};
    if (auto configuration =
            delegate_->trailingSwipeActionsConfigurationForRowAtIndexPath(*this, indexPath)) {
        return configuration->actions;
    }
    return delegate_->editActionsForRowAtIndexPath(*this, indexPath);
}

bool TableView::userSwipeRow(IndexPath indexPath) {
    if (editing_ || !validIndexPath(indexPath)) return false;
    auto actions = swipeActionsFor(indexPath);
    closeSwipeActions();
    if (actions.empty()) return false;
    // Only rows near the window have cells, so the row is scrolled into view first; the layout
    // this runs creates the cell looked up next.
    scrollToRow(indexPath);
    TableViewCell* cell = cellForRowAtIndexPath(indexPath);
    if (cell == nullptr) return false;
    std::vector<std::pair<std::string, QColor>> shown;
    // Titles are listed in the order of swipedActions_, because the cell reports a tap by index
    // and swipeActionTapped uses that index on the list.
    for (const auto& action : actions) shown.emplace_back(action->title(), action->backgroundColor());
    swipedActions_ = std::move(actions);
    swiped_ = indexPath;
    cell->setSwipeActions(shown);
    return true;
}

std::vector<std::string> TableView::swipeActionTitles(IndexPath indexPath) {
    std::vector<std::string> titles;
    if (editing_) return titles;
    for (const auto& action : swipeActionsFor(indexPath)) titles.push_back(action->title());
    return titles;
}

// Goes the same way as a real swipe followed by a tap on the button. The first action with the
// title is taken; if none has it, the actions just opened are closed again.
bool TableView::userPerformSwipeAction(IndexPath indexPath, const std::string& title) {
    if (!userSwipeRow(indexPath)) return false;
    TableViewCell* cell = cellForRowAtIndexPath(indexPath);
    const auto it = std::find_if(swipedActions_.begin(), swipedActions_.end(),
                                 [&title](const auto& action) { return action->title() == title; });
    if (cell == nullptr || it == swipedActions_.end()) {
        closeSwipeActions();
        return false;
    }
    swipeActionTapped(*cell, static_cast<std::size_t>(it - swipedActions_.begin()));
    return true;
}

void TableView::closeSwipeActions() {
    if (!swiped_) return;
    if (TableViewCell* cell = cellForRowAtIndexPath(*swiped_)) cell->setSwipeActions({});
    swiped_.reset();
    swipedActions_.clear();
    // The row may have been kept only because it was swiped. With swiped_ cleared above, this
    // layout can drop its cell if it is off screen.
    layoutVisible();
}

void TableView::swipeActionTapped(TableViewCell& cell, std::size_t index) {
    auto path = indexPathForCell(cell);
    if (!path || path != swiped_ || index >= swipedActions_.size()) return;
    // A copy of the pointer is held because finishing the action calls closeSwipeActions, which
    // clears swipedActions_ while perform may still be running. The completion may also come after
    // the table is gone, hence the guarded pointer it captures.
    std::shared_ptr<ContextualAction> action = swipedActions_[index];
    QPointer<TableView> self(this);
    QAbstractButton* button = cell.swipeActionButtons()[index];
    action->perform(*button, [self](bool) {
        if (self) self->closeSwipeActions();
    });
}

void TableView::deleteControlTapped(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path) return;
    const std::optional<IndexPath> previous = confirming_;
    // A second tap on the same row's control closes its confirmation; a tap on another row's
    // control moves it there, so at most one is open.
    confirming_ = (previous == path) ? std::nullopt : path;
    if (previous) {
        if (TableViewCell* old = cellForRowAtIndexPath(*previous)) old->setShowsDeleteConfirmation(false);
    }
    if (confirming_) cell.setShowsDeleteConfirmation(true);
}

void TableView::deleteConfirmationTapped(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    if (!path) return;
    // State and cell are settled before the data source is called, since it usually deletes the
    // row in that call; neither the cell nor its path is used afterwards.
    confirming_.reset();
    cell.setShowsDeleteConfirmation(false);
    if (dataSource_) dataSource_->commitEditingStyle(*this, TableViewCell::EditingStyle::Delete, *path);
}

bool TableView::userMoveRow(IndexPath from, IndexPath to) {
    if (!editing_ || dataSource_ == nullptr || !validIndexPath(from)) return false;
    if (!dataSource_->canMoveRowAtIndexPath(*this, from)) return false;
    if (to.section < 0 || to.section >= numberOfSections()) return false;
    // Within one section the row leaves before it is put back, so the highest index is the count
    // minus one; another section also accepts the place after its last row. With 3 rows the limits
    // are 2 and 3.
    const int limit = numberOfRowsInSection(to.section) - (to.section == from.section ? 1 : 0);
    to.row = std::clamp(to.row, 0, std::max(0, limit));
    if (from == to) {
        // The cell may still sit where the finger dropped it, and this layout returns it to its
        // row.
        layoutVisible();
        return true;
    }
    // The rows on screen follow the move, as the finger left them; the data source is told last.
    auto moved = [from, to](IndexPath path) {
        // `to` is the index after the move, so the others first close the gap and then make room.
        // Moving row 0 to 2 among four rows turns 1 into 0 and 2 into 1, while 3 goes down to 2
        // and back up to 3.
        if (path == from) return to;
        IndexPath result = path;
        if (result.section == from.section && result.row > from.row) --result.row;
        if (result.section == to.section && result.row >= to.row) ++result.row;
        return result;
    };
    std::map<IndexPath, QPointer<TableViewCell>> renumbered;
    for (auto& [path, cell] : cells_) renumbered[moved(path)] = cell;
    cells_ = std::move(renumbered);
    if (selected_) selected_ = moved(*selected_);
    if (focused_) focused_ = moved(*focused_);
    confirming_.reset();
    // The new counts are worked out from the old geometry and the data source is not asked for
    // them. It must carry out exactly this move in moveRowAtIndexPath, or rows and data drift
    // apart.
    std::vector<int> counts = geometry_.rowCounts();
    --counts[static_cast<std::size_t>(from.section)];
    ++counts[static_cast<std::size_t>(to.section)];
    ++updating_;
    dataSource_->moveRowAtIndexPath(*this, from, to);
    --updating_;
    computeLayout(counts);
    for (auto& [path, cell] : cells_) {
        if (cell) applyCellState(*cell, path);
    }
    layoutVisible();
    return true;
}

// Only the widget moves, centred on the finger: at y 200 a cell 44 high gets its top at 178. The
// map and the geometry are unchanged until the drag ends, and a layout in between puts the cell
// back on its row.
void TableView::reorderDragMoved(TableViewCell& cell, double viewportY) {
    cell.raise();
    cell.move(cell.x(), static_cast<int>(std::lround(viewportY - cell.height() / 2.0)));
}

// The row under the finger is the target. Below the rows the cell goes to the end of its own
// section and above the window to its start. Over a section header or footer the target stays the
// cell's own row, and userMoveRow then just lays it out again.
void TableView::reorderDragEnded(TableViewCell& cell, double viewportY) {
    auto from = indexPathForCell(cell);
    if (!from) return;
    IndexPath to = *from;
    if (auto at = indexPathForRowAtPoint(QPointF(0, viewportY))) {
        to = *at;
    } else if (viewportY + contentOffset_.y() >= contentHeight() - tableFooterHeight()) {
        to = {from->section, numberOfRowsInSection(from->section) - 1};
    } else if (viewportY < 0) {
        to = {from->section, 0};
    }
    if (!userMoveRow(*from, to)) layoutVisible();
}

// Deselection of the old row is reported before selection of the new one, and each field is set
// before its callback, so the delegate may deselect the row from inside didSelectRowAtIndexPath. A
// tap on the selected row reports the selection again.
void TableView::userTapRow(IndexPath indexPath) {
    if (!validIndexPath(indexPath)) return;
    // A tap while actions or a confirmation are open only closes them.
    if (swiped_) {
        closeSwipeActions();
        return;
    }
    if (confirming_) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*confirming_))
            cell->setShowsDeleteConfirmation(false);
        confirming_.reset();
        return;
    }
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    const std::optional<IndexPath> previous = selected_;
    if (previous && *previous != indexPath) {
        deselectRow(*previous, false);
        if (delegate_) delegate_->didDeselectRowAtIndexPath(*this, *previous);
    }
    selectRow(indexPath, false);
    if (delegate_) delegate_->didSelectRowAtIndexPath(*this, indexPath);
}

void TableView::userScroll(double dy) {
    if (!scrollEnabled_) return;
    // Forgetting the last wheel turn makes the next one count as a new gesture.
    lastWheelTurn_.reset();
    emit scrollGestureBegan();
    dragContent(dy);
}

// Gives the delegate a whole drag in one call: begin, the scroll if the offset changes, and end.
// Unlike a finger drag it stops at the ends of the content.
void TableView::dragContent(double dy) {
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
    const double y = std::clamp(contentOffset_.y() + dy, 0.0, maxOffsetY());
    applyOffset(QPointF(contentOffset_.x(), y));
    if (delegate_) delegate_->scrollViewDidEndDragging(*this, false);
}

void TableView::pressAt(QPointF viewportPoint) {
    gesture_ = Gesture{};
    gesture_.active = true;
    gesture_.start = viewportPoint;
    gesture_.last = viewportPoint;
    // Kept so that each move computes the offset from the start of the press and not from the
    // previous move.
    gesture_.startOffset = contentOffset_;
    gesture_.row = indexPathForRowAtPoint(viewportPoint);
}

void TableView::moveTo(QPointF viewportPoint) {
    if (!gesture_.active) return;
    const QPointF delta = viewportPoint - gesture_.start;
    if (gesture_.kind == Gesture::Kind::Undecided) {
        if (std::abs(delta.x()) < kDragThreshold && std::abs(delta.y()) < kDragThreshold) return;
        // The kind is decided once and holds until release. A move by (-10, 4) on a row is a
        // swipe, while (-10, -12) or a move to the right is a scroll. While editing, moves to the
        // left scroll too.
        if (delta.x() < 0 && std::abs(delta.x()) > std::abs(delta.y()) && gesture_.row && !editing_) {
            gesture_.kind = Gesture::Kind::Swipe;
        } else if (!scrollEnabled_) {
            gesture_.active = false;  // neither a scroll nor, on release, a tap
            return;
        } else {
            gesture_.kind = Gesture::Kind::Scroll;
            lastWheelTurn_.reset();
            emit scrollGestureBegan();
            if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
        }
    }
    gesture_.last = viewportPoint;
    if (gesture_.kind == Gesture::Kind::Scroll) {
        // Moving 60 down from an offset of 20 gives -40, shown as -20; at the far end with a limit
        // of 400, 460 is shown as 430. Since the start offset is the base each time, the halving
        // does not build up from move to move.
        double y = gesture_.startOffset.y() - delta.y();
        // Past the ends the content follows the finger at half speed and springs back on release.
        if (y < 0) y /= 2;
        if (y > maxOffsetY()) y = maxOffsetY() + (y - maxOffsetY()) / 2;
        applyOffset(QPointF(contentOffset_.x(), y));
    }
}

void TableView::releaseAt(QPointF viewportPoint) {
    if (!gesture_.active) return;
    gesture_.active = false;
    switch (gesture_.kind) {
        case Gesture::Kind::Undecided:
            // The row under the release point is tapped; it can differ from the pressed one, but
            // only by a move below the drag threshold. A tap beside the rows closes open actions.
            if (auto path = indexPathForRowAtPoint(viewportPoint)) {
                userTapRow(*path);
            } else {
                closeSwipeActions();
            }
            break;
        case Gesture::Kind::Swipe:
            // A swipe opens the actions only if it is still more than 40 to the left on release:
            // from x 200 to 155 opens, to 165 closes.
            if (gesture_.row && gesture_.start.x() - viewportPoint.x() > 40) {
                userSwipeRow(*gesture_.row);
            } else {
                closeSwipeActions();
            }
            break;
        case Gesture::Kind::Scroll: {
            if (delegate_) delegate_->scrollViewDidEndDragging(*this, false);
            // The end of the drag is reported before the content springs back, so the delegate can
            // still read the offset past the end; the return then arrives as one more scroll.
            const double y = std::clamp(contentOffset_.y(), 0.0, maxOffsetY());
            if (y != contentOffset_.y()) applyOffset(QPointF(contentOffset_.x(), y));
            break;
        }
    }
}

void TableView::wheelEvent(QWheelEvent* event) {
    // A list that does not scroll leaves the wheel to what holds it.
    if (!scrollEnabled_) return event->ignore();
    event->accept();
    if (event->angleDelta().y() == 0) return;
    // A wheel notch is 120 units in Qt, and it scrolls one and a half default rows: -120 with rows
    // of 44 gives 66 further down.
    const double dy = -event->angleDelta().y() / 120.0 * 3 * rowHeight_ / 2;
    // A timestamp that goes back comes from another clock: a new gesture as well.
    const quint64 now = event->timestamp();
    const auto pause = static_cast<quint64>(wheelGesturePause.count());
    // The backward test comes before the subtraction because timestamps are unsigned, and the
    // difference would wrap to a huge value.
    if (!lastWheelTurn_ || now < *lastWheelTurn_ || now - *lastWheelTurn_ >= pause) emit scrollGestureBegan();
    lastWheelTurn_ = now;
    // userScroll is not used here, as it would reset lastWheelTurn_ and turn each notch into a
    // gesture of its own.
    dragContent(dy);
}

void TableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The viewport is resized first, because the row rectangles and maxOffsetY below read its
    // size.
    viewport_->setGeometry(rect());
    if (backgroundView_) backgroundView_->setGeometry(rect());
    // Rows of wrapped text are as tall as their width makes them: a new width asks again.
    const bool newWidth = width() != heightsWidth_;
    // Rows are measured again with the counts already known, so the cells stay. During an update
    // this is skipped, as the map and the geometry may not match yet.
    if (loaded_ && newWidth && updating_ == 0) computeLayout(geometry_.rowCounts());
    if (loaded_) {
        for (auto& [path, cell] : cells_) {
            if (cell) positionCell(*cell, path);
        }
    }
    const double y = std::clamp(contentOffset_.y(), std::min(0.0, contentOffset_.y()), maxOffsetY());
    if (loaded_ && newWidth && y != contentOffset_.y()) {
        applyOffset(QPointF(contentOffset_.x(), y));
    } else {
        layoutVisible();
    }
}

void TableView::showEvent(QShowEvent* event) {
    View::showEvent(event);
    // A table that got its data source while hidden does its first load here, since layoutVisible
    // puts the load off until the table is visible.
    layoutVisible();
}

}  // namespace peregra::platform::ui
