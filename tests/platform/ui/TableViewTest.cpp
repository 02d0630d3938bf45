// The table as a user meets it: only visible rows get cells, taps select, editing deletes and
// moves rows, swipes reveal actions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "support/DiagnosticLines.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

// A list of texts, one section, recording what the table asks and tells.
class ListSource : public TableViewDataSource, public TableViewDelegate {
public:
    // Each text keeps the number of its first position, so after moves and deletions it still
    // tells which row it was.
    explicit ListSource(int count) {
        for (int i = 0; i < count; ++i) rows.push_back("Row " + std::to_string(i));
    }

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(rows.size()) + countSkew; }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
        // One entry for each request, in order. The tests use it to tell cells that were made
        // again from cells that were kept.
        asked.push_back(path.row);
        auto cell = std::make_unique<TableViewCell>();
        // at() throws for a row beyond the list, so a request for a row that is gone cannot pass
        // unnoticed.
        cell->textLabel()->setText(QString::fromStdString(rows.at(static_cast<std::size_t>(path.row))));
        return cell;
    }
    // A negative height leaves the row at the table's default, 44 points in these tests. With
    // tallEvery at 10, row 20 gets 100 and row 11 gets -1. The test for zero must come first, as
    // it keeps the remainder from dividing by zero.
    double heightForRowAtIndexPath(TableView&, IndexPath path) override {
        return tallEvery > 0 && path.row % tallEvery == 0 ? 100 : -1;
    }
    bool canMoveRowAtIndexPath(TableView&, IndexPath) override { return true; }
    // The target counts positions after the row has been taken out, so the erase comes before the
    // insert. Moving 0 to 2 in Row 0, Row 1, Row 2 first leaves Row 1, Row 2 and then puts Row 0
    // at index 2, the end. The text is copied beforehand because the erase destroys it.
    void moveRowAtIndexPath(TableView&, IndexPath from, IndexPath to) override {
        moves.emplace_back(from.row, to.row);
        std::string row = rows[static_cast<std::size_t>(from.row)];
        rows.erase(rows.begin() + from.row);
        rows.insert(rows.begin() + to.row, row);
    }
    void commitEditingStyle(TableView& table, TableViewCell::EditingStyle style, IndexPath path) override {
        if (style != TableViewCell::EditingStyle::Delete) return;
        // The list must shrink before the table is told, because the table checks the reported
        // deletion against the new row count and reloads when the two disagree.
        rows.erase(rows.begin() + path.row);
        table.deleteRows({path}, TableView::RowAnimation::Fade);
    }
    // Rows can be deleted only in editing mode, so outside it their cells have no delete control.
    TableViewCell::EditingStyle editingStyleForRowAtIndexPath(TableView& table, IndexPath) override {
        return table.isEditing() ? TableViewCell::EditingStyle::Delete : TableViewCell::EditingStyle::None;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path.row); }
    void didDeselectRowAtIndexPath(TableView&, IndexPath path) override { deselected.push_back(path.row); }
    std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
        TableView&, IndexPath path) override {
        // Null means the row has no actions, and a swipe on it is then refused.
        if (!withSwipe) return nullptr;
        // The path is captured by value because the action runs after this call has returned. The
        // source is captured as a pointer and must still exist when the button is tapped.
        auto add = std::make_shared<ContextualAction>(
            ContextualAction::Style::Normal, "Add",
            [this, path](ContextualAction&, QWidget&, std::function<void(bool)> done) {
                swiped.push_back(path.row);
                // Reports the action as finished; the swipe test then expects the row to be closed
                // again.
                done(true);
            });
        add->setBackgroundColor(QColor(125, 178, 8));
        auto configuration = std::make_shared<SwipeActionsConfiguration>();
        configuration->actions = {add};
        return configuration;
    }
    void scrollViewDidScroll(TableView&) override { ++scrolls; }
    void scrollViewDidEndDragging(TableView&, bool) override { ++dragEnds; }

    std::vector<std::string> rows;
    std::vector<int> asked;
    std::vector<std::pair<int, int>> moves;
    std::vector<int> selected, deselected, swiped;
    // Zero means no tall rows.
    int tallEvery = 0;
    int countSkew = 0;
    bool withSwipe = false;
    int scrolls = 0;
    int dragEnds = 0;
};

// The table is made by show and not in SetUp, since each test brings its own source and some their
// own height.
class TableViewTest : public ::testing::Test {
protected:
    // One object serves as data source and delegate. The events are drained at the end, so the
    // first layout is done and its requests are in source.asked when this returns. A second call
    // replaces the table, as the loop over the moves does.
    void show(ListSource& source, int height = 700) {
        table = std::make_unique<TableView>();
        table->setDataSource(&source);
        table->setDelegate(&source);
        table->setSize(390, height);
        table->show();
        drainEvents();
    }
    // The texts of the cells that exist now, by row.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        // Keeps to the visible rows, since a row out of view need not have a cell to read.
        for (IndexPath path : table->indexPathsForVisibleRows()) {
            texts.push_back(table->cellForRowAtIndexPath(path)->textLabel()->text().toStdString());
        }
        return texts;
    }
    // Cells that still exist once the discarded ones were destroyed.
    int livingCells() const {
        // Delivers only the deferred deletions, so cells already given up are not counted while
        // other queued events stay where they are.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return static_cast<int>(table->findChildren<TableViewCell*>().size());
    }
    void tap(QWidget* widget) {
        // The point is in the widget's own coordinates, so the same helper works for a cell, a
        // control inside it or a swipe button.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }

    std::unique_ptr<TableView> table;
};

TEST_F(TableViewTest, AHundredThousandRowsAskOnlyForTheRowsOnScreen) {
    ListSource source(100000);
    show(source);
    // 700 points of 44-point rows: rows 0 to 15 meet the screen.
    const int fit = 700 / 44 + 1;
    // The division gives 15 whole rows, 660 points, and one more row is cut off by the bottom
    // edge, which makes 16.
    EXPECT_LE(static_cast<int>(source.asked.size()), fit);
    EXPECT_EQ(source.asked.front(), 0);
    EXPECT_EQ(table->contentHeight(), 100000 * 44.0);

    source.asked.clear();
    // Scrolling by 142 puts the bottom edge at 842, inside row 19 (836 to 880), so rows 16 to 19
    // are the new ones.
    table->userScroll(44 * 3 + 10);
    // Three rows and a bit came in at the bottom; the rows already shown were not asked again.
    EXPECT_LE(static_cast<int>(source.asked.size()), 4);
    for (int row : source.asked) EXPECT_GE(row, fit);
    // One more than fit, because between row boundaries both edges cut a row: here rows 3 to 19
    // show, which is 17.
    EXPECT_LE(livingCells(), fit + 1);

    source.asked.clear();
    // Jumps over tens of thousands of rows, none of which may be asked for on the way. The offset
    // lies on a row boundary, so rows 50000 to 50015 fill the screen.
    table->setContentOffset(QPointF(0, 44.0 * 50000));
    // The set sorts the rows and drops repeats, so its first element is the lowest row asked for.
    std::set<int> asked(source.asked.begin(), source.asked.end());
    EXPECT_EQ(*asked.begin(), 50000);
    EXPECT_LE(static_cast<int>(asked.size()), fit);
    EXPECT_LE(livingCells(), fit + 1);
    EXPECT_GT(source.scrolls, 0);
}

TEST_F(TableViewTest, RowHeightsFromTheDelegatePlaceTheRows) {
    ListSource source(1000);
    source.tallEvery = 10;  // rows 0, 10, 20 ... are 100 points high, the rest 44
    show(source, 400);
    // Every tenth of the 1000 rows is tall, which makes 100 tall rows and 900 default ones.
    EXPECT_EQ(table->contentHeight(), 100 * 100.0 + 900 * 44.0);
    // Above row 11 lie the tall rows 0 and 10 and nine rows of 44, so it starts at 596.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 11}).top(), 100 + 9 * 44 + 100.0);
    // 400 points: row 0 (100) and rows 1 to 7 (44 each) reach 408.
    EXPECT_EQ(source.asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Row 1 ends at 144 and row 2 at 188, so 150 falls in row 2.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 150))->row, 2);
}

TEST_F(TableViewTest, TappingSelectsAndTellsTheDelegate) {
    ListSource source(5);
    show(source);
    tap(table->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(source.selected, std::vector<int>{1});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // Only one row is selected at a time: choosing row 3 lets go of row 1, and since a tap caused
    // it, the delegate hears of it.
    tap(table->cellForRowAtIndexPath({0, 3}));
    EXPECT_EQ(source.deselected, std::vector<int>{1});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    table->deselectRow({0, 3}, false);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_EQ(source.deselected, std::vector<int>{1});  // deselecting by code tells no one

    table->setEditing(true, false);
    tap(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(source.selected, (std::vector<int>{1, 3}));  // refused while editing
    table->setAllowsSelectionDuringEditing(true);
    // The same row is tapped as in the refused try, so the setting alone makes the difference.
    tap(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(source.selected, (std::vector<int>{1, 3, 2}));
}

TEST_F(TableViewTest, DeletingInEditingModeRemovesTheRowAndMovesTheOthersUp) {
    ListSource source(4);
    show(source);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->deleteControl(), nullptr);
    table->setEditing(true, false);
    TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(second->deleteControl(), nullptr);
    // Deleting takes two taps. This one brings up the confirmation button on the same cell, and
    // the tap on that button leads to commitEditingStyle. The pointer to the cell is not used
    // after that, since its row is gone.
    tap(second->deleteControl());
    ASSERT_NE(second->deleteConfirmationButton(), nullptr);
    tap(second->deleteConfirmationButton());

    EXPECT_EQ(source.rows, (std::vector<std::string>{"Row 0", "Row 2", "Row 3"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3"}));
    // The remaining cells were kept, not asked for again.
    EXPECT_EQ(source.asked.size(), 4U);
}

TEST_F(TableViewTest, ACountThatDisagreesWithTheDeletionReloadsTheTable) {
    ListSource source(4);
    show(source);
    // Collects the diagnostics from here on, so that the reload can be checked to leave exactly
    // one line.
    test::DiagnosticLines lines;
    source.rows.erase(source.rows.begin());
    source.rows.erase(source.rows.begin());  // two rows gone, one reported
    // The table knew four rows and hears of one deletion, so it expects three, but the source now
    // counts two.
    table->deleteRows({{0, 0}}, TableView::RowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Row 2", "Row 3"}));
    EXPECT_EQ(lines.lines().size(), 1U);
}

TEST_F(TableViewTest, MovingARowTellsTheDataSourceAndKeepsTheCells) {
    struct Case {
        int from, to;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 2, {"Row 1", "Row 2", "Row 0"}},
        {2, 0, {"Row 2", "Row 0", "Row 1"}},
        {1, 9, {"Row 0", "Row 2", "Row 1"}},  // past the end lands last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ListSource source(3);
        show(source);
        EXPECT_FALSE(table->userMoveRow({0, c.from}, {0, c.to}));  // not while editing is off
        table->setEditing(true, false);
        ASSERT_NE(table->cellForRowAtIndexPath({0, 0})->reorderControl(), nullptr);
        // For 1 to 9 the table must bring the target down to the last index, 2, before it tells
        // the source, because moveRowAtIndexPath inserts at the index it is given without a check.
        EXPECT_TRUE(table->userMoveRow({0, c.from}, {0, c.to}));
        EXPECT_EQ(source.rows, c.order);
        EXPECT_EQ(shownTexts(), c.order);
        // Three requests come from the first showing. Reloading to show the new order would raise
        // the number to six.
        EXPECT_EQ(source.asked.size(), 3U);
    }
}

TEST_F(TableViewTest, DraggingTheReorderHandleMovesTheRow) {
    ListSource source(3);
    show(source);
    table->setEditing(true, false);
    QWidget* handle = table->cellForRowAtIndexPath({0, 0})->reorderControl();
    ASSERT_NE(handle, nullptr);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(0, 60));
    // Let go 110 points down, two and a half rows of 44, so the top row lands last.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, 110));
    drainEvents();
    // The drag passes over row 1 on its way, yet the source must hear of a single move, from start
    // to end.
    ASSERT_EQ(source.moves.size(), 1U);
    EXPECT_EQ(source.moves[0], std::make_pair(0, 2));
    EXPECT_EQ(source.rows, (std::vector<std::string>{"Row 1", "Row 2", "Row 0"}));
}

TEST_F(TableViewTest, ASwipeShowsTheActionsAndATapRunsOne) {
    ListSource source(3);
    show(source);
    EXPECT_FALSE(table->userSwipeRow({0, 1}));  // no actions configured
    // Switched on with the table already shown: the actions are asked for when the row is swiped,
    // not when its cell is made.
    source.withSwipe = true;
    ASSERT_TRUE(table->userSwipeRow({0, 1}));
    auto buttons = table->cellForRowAtIndexPath({0, 1})->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 1U);
    EXPECT_EQ(buttons[0]->text(), "Add");
    // HexArgb writes the alpha too, so the opaque colour is looked up as #ff7db208.
    EXPECT_TRUE(buttons[0]->styleSheet().contains(QColor(125, 178, 8).name(QColor::HexArgb)));
    tap(buttons[0]);
    EXPECT_EQ(source.swiped, std::vector<int>{1});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->swipeActionButtons().empty());
    // The tap on the button must not count as a tap on the row beneath it.
    EXPECT_TRUE(source.selected.empty());
}

// A finger's drag on a row: up and down scrolls the content, leftwards opens the actions.
TEST_F(TableViewTest, DraggingScrollsAndSwipingLeftOpensTheActions) {
    ListSource source(100);
    source.withSwipe = true;
    show(source);
    // The finger's path over the content's window (where the rows leave their touches),
    // starting on a row; the rows move under it.
    QWidget* viewport = table->findChild<QWidget*>("tableViewport");
    ASSERT_NE(viewport, nullptr);
    // The failing assertion inside leaves only this lambda, not the whole test.
    auto drag = [this, viewport](IndexPath on, QPoint by) {
        TableViewCell* row = table->cellForRowAtIndexPath(on);
        ASSERT_NE(row, nullptr);
        // The start is fixed in the viewport's coordinates before the press. Measured on the row,
        // the later points would shift as the content scrolls under the finger.
        const QPoint start = row->mapTo(viewport, row->rect().center());
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // A stop at a third of the way makes the drag arrive as more than one move, as a finger's
        // would.
        QTest::mouseMove(viewport, start + by / 3);
        QTest::mouseMove(viewport, start + by);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + by);
        drainEvents();
    };
    drag({0, 5}, QPoint(0, -100));
    // The content follows the finger exactly, so no points are lost before the drag is recognised.
    EXPECT_EQ(table->contentOffset().y(), 100);
    EXPECT_EQ(source.dragEnds, 1);
    EXPECT_TRUE(source.selected.empty());

    // Pulling past the top springs back when let go.
    drag({0, 3}, QPoint(0, 300));
    // From offset 100, a pull of 300 down goes 200 past the top, and letting go must end at 0, not
    // at a negative offset.
    EXPECT_EQ(table->contentOffset().y(), 0);

    // Moves 120 points to the left and only 2 down, so a slight slant still counts as a swipe.
    drag({0, 2}, QPoint(-120, 2));
    EXPECT_EQ(table->indexPathForSwipedRow(), (IndexPath{0, 2}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->swipeActionButtons().size(), 1U);

    // A tap elsewhere only closes them.
    tap(table->cellForRowAtIndexPath({0, 4}));
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_TRUE(source.selected.empty());
}

// Two titled sections of 20 rows: headers take their place in the content and are made, like
// cells, only when they come into view.
TEST_F(TableViewTest, SectionsWithHeaders) {
    class Sections : public ListSource {
    public:
        // The inherited row count ignores the section, so both sections get 20 rows.
        Sections() : ListSource(20) {}
        int numberOfSections(TableView&) override { return 2; }
        std::optional<std::string> titleForHeaderInSection(TableView&, int section) override {
            return "Section " + std::to_string(section);
        }
        std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
            // The inherited log keeps only row numbers, which are the same in both sections, so
            // the section is noted here.
            sectionsAsked.push_back(path.section);
            return ListSource::cellForRowAtIndexPath(table, path);
        }
        std::vector<int> sectionsAsked;
    } source;
    show(source, 400);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->contentHeight(), 2 * (28 + 20 * 44.0));
    // Section 1 starts at 908, after a header of 28 and 880 points of rows; its own header puts
    // its first row at 936.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).top(), 28 + 20 * 44 + 28.0);
    EXPECT_EQ(std::count(source.sectionsAsked.begin(), source.sectionsAsked.end(), 1), 0);
    auto headers = [this] {
        std::vector<std::string> texts;
        for (QLabel* label : table->findChildren<QLabel*>()) {
            // Headers show their title in capitals, which tells them apart from the cells' labels
            // with their "Row" texts.
            if (label->isVisible() && label->text().startsWith("SECTION"))
                texts.push_back(label->text().toStdString());
        }
        return texts;
    };
    EXPECT_EQ(headers(), std::vector<std::string>{"SECTION 0"});

    // Scrolls to 808, 100 points before section 1 begins. Its header then covers 100 to 128 on
    // screen, and the header of section 0 has left with its place in the content instead of
    // staying at the top.
    table->setContentOffset(QPointF(0, 28 + 20 * 44 - 100));
    EXPECT_GT(std::count(source.sectionsAsked.begin(), source.sectionsAsked.end(), 1), 0);
    EXPECT_EQ(headers(), std::vector<std::string>{"SECTION 1"});
    // The point counts from the visible top, not from the top of the content: 129 is just below
    // the header of section 1, while 129 in the content would be row 2 of section 0.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(5, 100 + 28 + 1)), (IndexPath{1, 0}));
}

TEST_F(TableViewTest, BackgroundAndFooterViews) {
    ListSource source(2);
    show(source);
    auto label = std::make_unique<QLabel>("Nothing here");
    // The table takes over the label below, so a plain pointer is kept for the comparisons.
    QLabel* shown = label.get();
    table->setBackgroundView(std::move(label));
    EXPECT_EQ(table->backgroundView(), shown);
    EXPECT_EQ(shown->geometry(), table->rect());

    auto footer = std::make_unique<QWidget>();
    // Only the height counts: the table stretches the footer from 10 to its own width of 390 and
    // puts it under the two rows, at 88.
    footer->resize(10, 44);
    table->setTableFooterView(std::move(footer));
    EXPECT_EQ(table->contentHeight(), 2 * 44.0 + 44);
    EXPECT_EQ(table->tableFooterView()->geometry(), QRect(0, 88, 390, 44));

    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setBackgroundView(nullptr);
    EXPECT_EQ(table->backgroundView(), nullptr);
}

// A replaced background, header or footer must not show for a moment longer: it may belong to a
// state the screen has left (an empty-list message under the first rows).
TEST_F(TableViewTest, AReplacedBackgroundHeaderOrFooterIsHiddenAtOnceAndThenGoes) {
    using Setter = void (TableView::*)(std::unique_ptr<QWidget>);
    using Getter = QWidget* (TableView::*)() const;
    // The three setters share one signature and so do the getters, so one loop can run the same
    // checks through member pointers.
    struct Case {
        const char* name;
        Setter set;
        Getter get;
    };
    const Case cases[] = {
        {"background", &TableView::setBackgroundView, &TableView::backgroundView},
        {"header", &TableView::setTableHeaderView, &TableView::tableHeaderView},
        {"footer", &TableView::setTableFooterView, &TableView::tableFooterView},
    };
    ListSource source(2);
    show(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<QLabel>("first");
        first->setFixedHeight(30);
        // The table takes the widget over, and a QPointer turns null when it is destroyed, so it
        // can be watched to its end without touching freed memory.
        QPointer<QWidget> old = first.get();
        (table.get()->*c.set)(std::move(first));
        drainEvents();
        ASSERT_TRUE(old && old->property("visible").toBool());
        // The order matters: the first pass puts another widget in place, and the second takes
        // that one away and leaves nothing.
        for (bool replaceWithNothing : {false, true}) {
            auto second = std::make_unique<QLabel>("second");
            second->setFixedHeight(30);
            (table.get()->*c.set)(replaceWithNothing ? nullptr : std::move(second));
            // No event has been delivered since the setter ran, so the hiding must happen in the
            // setter itself; the destruction waits for the deferred deletion below.
            EXPECT_TRUE(old && !old->property("visible").toBool());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(old.isNull());
            // After the first pass this is the second label, which the next pass watches; after
            // the last it is null.
            old = (table.get()->*c.get)();
        }
        EXPECT_EQ((table.get()->*c.get)(), nullptr);
    }
}

// Renders the standard cells for a look (see support/Screenshots.h).
TEST_F(TableViewTest, RenderShots) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    class Standard : public ListSource {
    public:
        Standard() : ListSource(8) {}
        std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
            // Odd rows get a subtitle, so the accessories on rows 2 and 4 are drawn on the default
            // style.
            const bool subtitle = path.row % 2 == 1;
            auto cell = std::make_unique<TableViewCell>(subtitle ? TableViewCell::Style::Subtitle
                                                                 : TableViewCell::Style::Default);
            cell->textLabel()->setText(QString("Cell %1").arg(path.row));
            if (subtitle) cell->detailTextLabel()->setText("A subtitle under the text");
            if (path.row == 2) cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
            if (path.row == 4) cell->setAccessoryType(TableViewCell::Accessory::Checkmark);
            return cell;
        }
    } source;
    source.withSwipe = true;
    // Eight rows of 44 take 352 points, so all of them fit in the picture.
    show(source, 420);
    // One row is selected and another swiped open, so a single picture shows both states beside
    // plain rows.
    table->selectRow({0, 3}, false);
    table->userSwipeRow({0, 5});
    EXPECT_TRUE(test::saveShot(*table, *directory, "table-cells"));
}

}  // namespace
}  // namespace peregra::platform::ui
