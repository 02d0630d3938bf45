/*
 * Turns header, row and footer heights into vertical positions once, in the constructor, and
 * answers lookups from them. Sections are stacked downwards from the table header. Each keeps its
 * own top in content coordinates but its row tops relative to the start of its rows, so lookups
 * convert between the two through rowsTop.
 */
#include "platform/ui/TableRowGeometry.h"

#include <algorithm>

namespace peregra::platform::ui {

TableRowGeometry::TableRowGeometry(double tableHeader, const std::vector<SectionHeights>& sections,
                                   double tableFooter) {
    double y = tableHeader;
    for (const SectionHeights& heights : sections) {
        Section& section = sections_.emplace_back();
        section.top = y;
        section.header = heights.header;
        section.footer = heights.footer;
        section.rowTops.reserve(heights.rows.size() + 1);
        double rowY = 0;
        // There is one more entry than there are rows: heights 44, 44 and 60 give 0, 44, 88 and
        // 148. Row r ends at entry r + 1, and the last entry is the height of all rows.
        section.rowTops.push_back(rowY);
        for (double height : heights.rows) section.rowTops.push_back(rowY += height);
        y = section.bottom();
    }
    contentHeight_ = y + tableFooter;
}

int TableRowGeometry::numberOfRows(int section) const {
    // A section out of range counts as having no rows.
    return section >= 0 && section < numberOfSections() ? at(section).rows() : 0;
}

std::vector<int> TableRowGeometry::rowCounts() const {
    std::vector<int> counts;
    for (const Section& section : sections_) counts.push_back(section.rows());
    return counts;
}

TableRowGeometry::Span TableRowGeometry::section(int section) const {
    return {at(section).top, at(section).bottom()};
}

TableRowGeometry::Span TableRowGeometry::header(int section) const {
    return {at(section).top, at(section).rowsTop()};
}

TableRowGeometry::Span TableRowGeometry::footer(int section) const {
    return {at(section).bottom() - at(section).footer, at(section).bottom()};
}

// The row must exist, since entries r and r + 1 are read without a bounds check.
TableRowGeometry::Span TableRowGeometry::row(IndexPath indexPath) const {
    const Section& section = at(indexPath.section);
    const auto r = static_cast<std::size_t>(indexPath.row);
    return {section.rowsTop() + section.rowTops[r], section.rowsTop() + section.rowTops[r + 1]};
}

std::optional<IndexPath> TableRowGeometry::rowAt(double y) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = at(s);
        const double local = y - section.rowsTop();
        // A position in a header, a footer or an empty section matches no row.
        if (section.rows() == 0 || local < 0 || local >= section.rowTops.back()) continue;
        // Finds the first top beyond the position; the row before it holds the position. With tops
        // 0, 44, 88 and 148, position 44 finds 88 at index 2 and so gives row 1: a shared edge
        // belongs to the lower row.
        const auto after = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), local);
        return IndexPath{s, static_cast<int>(after - section.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

std::vector<IndexPath> TableRowGeometry::rowsMeeting(double top, double bottom) const {
    std::vector<IndexPath> rows;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = at(s);
        // A section that merely touches the range at an edge does not meet it.
        if (section.rows() == 0 || section.bottom() <= top || section.top >= bottom) continue;
        const double localTop = top - section.rowsTop();
        const double localBottom = bottom - section.rowsTop();
        const auto& tops = section.rowTops;
        // The first row that may meet the range: binary search on the row tops.
        const auto after = std::upper_bound(tops.begin(), tops.end(), localTop);
        // A range starting in the header has a negative localTop, so the search gives -1 and max
        // brings it to row 0. With the tops above, a range of 50 to 90 starts at row 1 and also
        // takes row 2, whose top 88 is below 90.
        for (int r = std::max(0, static_cast<int>(after - tops.begin()) - 1); r < section.rows(); ++r) {
            const auto i = static_cast<std::size_t>(r);
            if (tops[i] >= localBottom) break;
            if (tops[i + 1] > localTop) rows.push_back({s, r});
        }
    }
    return rows;
}

}  // namespace peregra::platform::ui
