#pragma once

#include <QPointer>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace peregra::platform::ui {
class Label;
}

namespace peregra {

struct RouteLeg;

// The row between two stop cards of a route: how far the walk to the next stop is and how long
// it takes, "735 m · 9 min", beside a line that joins the two cards.
class LegRowCell : public platform::ui::TableViewCell {
    Q_OBJECT

public:
    static constexpr double height = 34;

    LegRowCell();
    ~LegRowCell() override;

    void configure(const RouteLeg& leg);
    std::string text() const;

private:
    QPointer<platform::ui::Label> label_;
};

}  // namespace peregra
