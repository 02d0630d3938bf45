#pragma once

#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace peregra::platform::ui {
class Label;
}

namespace peregra {

// One row of a place's details: a caption and, below it, a grey detail text; both wrap over as
// many lines as they need and show their text as plain text. Rows cannot be selected.
class PlaceDetailCell : public platform::ui::TableViewCell {
    Q_OBJECT

public:
    PlaceDetailCell();
    ~PlaceDetailCell() override;

    // Owned by the cell.
    platform::ui::Label* textLabel = nullptr;
    platform::ui::Label* detailTextLabel = nullptr;

    // The caption alone (no detail line) or with its detail.
    void setTexts(const std::string& caption, const std::optional<std::string>& detail);
    // The height the row needs at `width` points.
    double heightFor(double width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLabels();
};

}  // namespace peregra
