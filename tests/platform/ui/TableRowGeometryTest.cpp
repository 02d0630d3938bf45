// Where a table's rows, section headers and footers sit in its content, and which rows a point or
// a visible range meets.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ui/TableRowGeometry.h"

namespace peregra::platform::ui {
namespace {

using Span = TableRowGeometry::Span;

// A 10-point table header; a section with a 28-point header, rows of 44 and 60 and a 5-point
// footer; an empty section; a section of rows 20, 0 and 30; a 12-point table footer.
TableRowGeometry sample() {
    return TableRowGeometry(10, {{28, {44, 60}, 5}, {0, {}, 0}, {0, {20, 0, 30}, 0}}, 12);
}

TEST(TableRowGeometryTest, PartsFollowEachOtherBelowTheTableHeader) {
    const TableRowGeometry geometry = sample();
    EXPECT_EQ(geometry.numberOfSections(), 3);
    EXPECT_EQ(geometry.rowCounts(), (std::vector<int>{2, 0, 3}));
    EXPECT_EQ(geometry.numberOfRows(-1), 0);
    EXPECT_EQ(geometry.numberOfRows(3), 0);
    EXPECT_EQ(geometry.contentHeight(), 10 + 28 + 104 + 5 + 50 + 12);

    EXPECT_EQ(geometry.header(0), (Span{10, 38}));
    EXPECT_EQ(geometry.row({0, 0}), (Span{38, 82}));
    EXPECT_EQ(geometry.row({0, 1}), (Span{82, 142}));
    EXPECT_EQ(geometry.footer(0), (Span{142, 147}));
    EXPECT_EQ(geometry.section(1), (Span{147, 147}));
    EXPECT_EQ(geometry.row({2, 1}), (Span{167, 167}));
    EXPECT_EQ(geometry.row({2, 2}), (Span{167, 197}));
    EXPECT_EQ(TableRowGeometry().contentHeight(), 0);
}

TEST(TableRowGeometryTest, ThePointsOfARowAreItsTopUpToItsBottom) {
    const TableRowGeometry geometry = sample();
    struct Case {
        double y;
        std::optional<IndexPath> row;
    };
    const Case cases[] = {
        {-1, std::nullopt},       {37.9, std::nullopt}, {38, IndexPath{0, 0}},  {81.9, IndexPath{0, 0}},
        {82, IndexPath{0, 1}},    {144, std::nullopt},  {147, IndexPath{2, 0}}, {167, IndexPath{2, 2}},
        {196.9, IndexPath{2, 2}}, {197, std::nullopt},  {500, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(geometry.rowAt(c.y), c.row);
    }
}

TEST(TableRowGeometryTest, TheRowsMeetingARangeAreThoseWhoseSpanOverlapsIt) {
    const TableRowGeometry geometry = sample();
    struct Case {
        double top, bottom;
        std::vector<IndexPath> rows;
    };
    const Case cases[] = {
        {0, 38, {}},
        {40, 90, {{0, 0}, {0, 1}}},
        {82, 83, {{0, 1}}},
        {142, 147, {}},
        {150, 170, {{2, 0}, {2, 1}, {2, 2}}},
        {197, 300, {}},
        {0, 1000, {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom);
        EXPECT_EQ(geometry.rowsMeeting(c.top, c.bottom), c.rows);
    }
}

// The binary searches agree with a walk over every row, on rows of many heights (some none).
TEST(TableRowGeometryTest, SearchesAgreeWithAWalkOverEveryRow) {
    std::vector<double> heights;
    for (int r = 0; r < 500; ++r) heights.push_back(static_cast<double>((r * 37) % 90));
    const TableRowGeometry geometry(0, {{20, heights, 0}, {0, heights, 10}}, 0);
    std::vector<IndexPath> every;
    for (int s = 0; s < geometry.numberOfSections(); ++s) {
        for (int r = 0; r < geometry.numberOfRows(s); ++r) every.push_back({s, r});
    }
    for (double y = -5; y < geometry.contentHeight() + 5; y += 7.5) {
        SCOPED_TRACE(y);
        std::optional<IndexPath> holding;
        std::vector<IndexPath> meeting;
        for (const IndexPath& path : every) {
            const Span span = geometry.row(path);
            if (!holding && span.top <= y && y < span.bottom) holding = path;
            if (span.top < y + 100 && span.bottom > y) meeting.push_back(path);
        }
        ASSERT_EQ(geometry.rowAt(y), holding);
        ASSERT_EQ(geometry.rowsMeeting(y, y + 100), meeting);
    }
}

}  // namespace
}  // namespace peregra::platform::ui
