#pragma once

#include <QColor>

#include "platform/ui/TableViewCell.h"
#include "ui_RouteCardViewCell.h"

namespace peregra {

struct DBRoute;

// The card of a favourite route: its first and last stop, its rating badge and, once known, its
// total distance and walking time, laid out by the layout "RouteCardViewCell".
class RouteCardViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr double height = 72;

    RouteCardViewCell();
    ~RouteCardViewCell() override;

    // A route without a rating shows "--" on white, as a place without one does.
    void configure(const DBRoute& route);

    // The parts of the layout (titleFrom, titleTo, rating, figures), owned by the card's content
    // view.
    Ui::RouteCardViewCell ui;

    QColor ratingColor() const { return ratingColor_; }

private:
    QColor ratingColor_;
};

}  // namespace peregra
