#pragma once

#include <QColor>

#include "platform/ui/View.h"

namespace peregra {

// A stop's number in white on a disc of the stop's marker colour, laid over a stop's card so
// that the card and the marker on the map say the same number.
class StopNumberBadge : public platform::ui::View {
    Q_OBJECT

public:
    static constexpr double side = 26;

    StopNumberBadge(int number, const QColor& color, QWidget* parent = nullptr);
    ~StopNumberBadge() override;

    int number() const { return number_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    QColor color_;
};

}  // namespace peregra
