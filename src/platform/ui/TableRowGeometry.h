#pragma once

#include <optional>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace peregra::platform::ui {

// Where a table's section headers, rows and section footers sit in its content, from their
// heights: the sections follow each other below the table header, and the table footer ends the
// content. A part spans [top, bottom) in content points. Knows nothing of widgets.
class TableRowGeometry {
public:
    struct SectionHeights {
        double header = 0;
        std::vector<double> rows;
        double footer = 0;
    };
    struct Span {
        double top = 0;
        double bottom = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    TableRowGeometry() = default;
    TableRowGeometry(double tableHeader, const std::vector<SectionHeights>& sections, double tableFooter);

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    // 0 for a section that does not exist.
    int numberOfRows(int section) const;
    std::vector<int> rowCounts() const;
    double contentHeight() const { return contentHeight_; }

    // The spans of existing parts.
    Span section(int section) const;
    Span header(int section) const;
    Span footer(int section) const;
    Span row(IndexPath indexPath) const;

    // The row whose span holds content y, if any.
    std::optional<IndexPath> rowAt(double y) const;
    // The rows whose spans meet [top, bottom), in order.
    std::vector<IndexPath> rowsMeeting(double top, double bottom) const;

private:
    struct Section {
        double top = 0;  // of the header
        double header = 0;
        double footer = 0;
        std::vector<double> rowTops;  // row r spans rowTops[r]..rowTops[r + 1], from the first row
        int rows() const { return rowTops.empty() ? 0 : static_cast<int>(rowTops.size()) - 1; }
        double rowsTop() const { return top + header; }
        double bottom() const { return rowsTop() + (rowTops.empty() ? 0 : rowTops.back()) + footer; }
    };
    const Section& at(int section) const { return sections_[static_cast<std::size_t>(section)]; }

    std::vector<Section> sections_;
    double contentHeight_ = 0;
};

}  // namespace peregra::platform::ui
