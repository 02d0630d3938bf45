#pragma once

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace peregra::platform::ui {
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

struct RouteFigures;

// Where "now" comes from for an arrival time; a fixed clock in tests.
using Clock = std::function<QDateTime()>;
inline QDateTime systemNow() { return QDateTime::currentDateTime(); }

// A drawn route's figures in one line, "4.8 km · 58 min · arrive 17:42", with the route's
// actions in a row beneath it (the last one given at the right edge).
class RouteSummaryBar : public platform::ui::View {
    Q_OBJECT

public:
    static constexpr double barHeight = 92;

    explicit RouteSummaryBar(QWidget* parent = nullptr);
    ~RouteSummaryBar() override;

    // "total distance · total time · arrive HH:MM", the arrival in the locale's short time form.
    static std::string summaryText(const RouteFigures& figures, const QDateTime& now);

    // Shows the figures' summary, or no text without figures.
    void setFigures(const std::optional<RouteFigures>& figures, const QDateTime& now);
    std::string summary() const;
    // A titled button for the lower row, `width` points wide, running `action` on a tap.
    static platform::ui::Button* makeButton(const std::string& title, double width, std::function<void()> action);
    // The buttons of the lower row, taken over by the bar; each keeps the width it has.
    void setButtons(std::vector<platform::ui::Button*> buttons);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QPointer<platform::ui::Label> summary_;
    std::vector<QPointer<platform::ui::Button>> buttons_;
};

}  // namespace peregra
