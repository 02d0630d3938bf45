// Rows of wrapped text are as tall as their text at the table's width, whatever width the table
// had when it loaded: a window dragged wider or narrower lays the rows out again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

// The length matters: the text must come out at different heights at 360 and at 1280 points, which
// the test asserts before relying on it.
const char* const longText =
    "A place of the city worth a detour, with a description long enough to wrap over more than one "
    "line on a small phone and over one line only on a desktop window";

// Three rows of the same long text, wrapped at the table's width.
class WrappedRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath) override {
        auto cell = std::make_unique<TableViewCell>();
        // The width comes first because the label's frame below is taken from the content view's
        // bounds.
        cell->setSize(table.width(), cell->height());
        auto* label = new Label(cell->contentView());  // owned by the content view
        label->setNumberOfLines(0);
        label->setText(longText);
        label->setFrame(cell->contentView()->bounds());
        // Lets the label follow later size changes of the content view; without the mask it would
        // keep the frame it got when the cell was made.
        label->setAutoresizingMask(flexibleWidth | flexibleHeight);
        return cell;
    }
    // Answers for the table's width at the moment of asking, so heights kept from an earlier width
    // show up as wrong in the test.
    double heightForRowAtIndexPath(TableView& table, IndexPath) override { return heightAt(table.width()); }

    // Measures a label with the same text and line setting as those in the cells, which gives the
    // expected height without a table. Rounding up keeps a row from being shorter than its text.
    static double heightAt(double width) {
        Label probe;
        probe.setNumberOfLines(0);
        probe.setText(longText);
        return std::ceil(probe.sizeThatFits(width).height());
    }
};

TEST(TableRowWidthTest, RowsTakeTheHeightOfTheirTextAtTheNewWidth) {
    View::setAnimationsEnabled(false);
    struct Case {
        const char* name;
        int from;
        int to;
        bool hiddenWhileResized;
    };
    for (const Case& c : {Case{"narrower", 1280, 360, false}, Case{"wider", 360, 1280, false},
                          Case{"narrower while hidden", 1280, 360, true}}) {
        SCOPED_TRACE(c.name);
        // With equal heights at both widths, the checks below would pass even if no row had been
        // laid out again.
        ASSERT_NE(WrappedRows::heightAt(c.from), WrappedRows::heightAt(c.to)) << "the text wraps alike";
        // Declared before the table, so it is destroyed after the table that points to it.
        WrappedRows rows;
        TableView table;
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.setSize(c.from, 700);
        table.show();
        drainEvents();
        table.reloadData();
        drainEvents();
        ASSERT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), WrappedRows::heightAt(c.from));

        // In this case the new width arrives while the table is off screen, and the show below has
        // to bring the rows up to date.
        if (c.hiddenWhileResized) table.hide();
        table.setSize(c.to, 700);
        table.show();
        drainEvents();

        const double expected = WrappedRows::heightAt(c.to);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), expected);
        // Row 2 starts below two full rows, so either of them left at its old height would shift
        // it.
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 2}).top(), 2 * expected);
        EXPECT_EQ(table.contentHeight(), 3 * expected);
        TableViewCell* cell = table.cellForRowAtIndexPath({0, 1});
        ASSERT_NE(cell, nullptr);
        // The rectangles above are the table's own reckoning; the frame shows that the cell itself
        // was resized too.
        EXPECT_EQ(cell->frame().height(), expected);
        EXPECT_EQ(cell->frame().width(), c.to);
    }
}

}  // namespace
}  // namespace peregra::platform::ui
