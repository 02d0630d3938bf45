/*
 * Shows a text line above a row of buttons and places both by hand in layOut, which runs on
 * construction, on each resize and after the buttons change. Callers make buttons with makeButton
 * and pass them to setButtons, which makes the bar their parent. Label and buttons are held by
 * QPointer, so one deleted elsewhere is skipped.
 */
#include "routing/RouteSummaryBar.h"

#include <QLocale>
#include <cmath>

#include "model/RouteFigures.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
constexpr double inset = 16;
constexpr double textHeight = 26;
constexpr double buttonHeight = 40;
constexpr double buttonGap = 8;
}  // namespace

RouteSummaryBar::RouteSummaryBar(QWidget* parent) : View(parent) {
    setBackgroundColor(QColor(255, 255, 255, 245));
    auto* label = new ui::Label(this);
    label->setFontSize(17);
    label->setBold(true);
    label->setTextColor(QColor(28, 28, 30));
    summary_ = label;
    layOut();
}

RouteSummaryBar::~RouteSummaryBar() = default;

// The 30 added seconds turn the cut to whole minutes into rounding: from 17:00:00, a walk of 1769
// s gives 17:29:59 and shows 17:29, while 1770 s gives 17:30:00 and shows 17:30.
std::string RouteSummaryBar::summaryText(const RouteFigures& figures, const QDateTime& now) {
    // To the nearest minute, as the walking time is, rather than cut down to it.
    const QDateTime arrival = now.addSecs(static_cast<qint64>(std::llround(figures.durationSeconds())) + 30);
    // The C locale's "short" form still carries seconds; a clock time to the minute is meant.
    const QLocale locale;
    const QString at = locale.language() == QLocale::C ? arrival.time().toString("HH:mm")
                                                        : locale.toString(arrival.time(), QLocale::ShortFormat);
    return tr("%1 \u00b7 arrive %2").arg(QString::fromStdString(figures.totalText()), at).toStdString();
}

void RouteSummaryBar::setFigures(const std::optional<RouteFigures>& figures, const QDateTime& now) {
    if (auto* label = summary_.data()) label->setText(figures ? summaryText(*figures, now) : std::string());
}

std::string RouteSummaryBar::summary() const { return summary_ ? summary_->text() : std::string(); }

// The button has no parent yet, so it belongs to the caller until setButtons takes it.
ui::Button* RouteSummaryBar::makeButton(const std::string& title, double width, std::function<void()> action) {
    auto* button = new ui::Button(QRectF(0, 0, width, buttonHeight));
    button->setTitle(title);
    button->setFontSize(16);
    // The wrapper makes an empty action harmless: calling an empty std::function would throw.
    button->setAction([action = std::move(action)] {
        if (action) action();
    });
    return button;
}

void RouteSummaryBar::setButtons(std::vector<ui::Button*> buttons) {
    buttons_.clear();
    for (ui::Button* button : buttons) {
        if (button == nullptr) continue;
        button->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        button->show();
        buttons_.emplace_back(button);
    }
    layOut();
}

void RouteSummaryBar::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layOut();
}

// For a width of 320 and one button of 120, the button spans 184 to 304 and the next to its left
// would end at 176. Buttons are at least as wide as they are high. The label's width is held at 0
// when the bar is narrower than its two insets.
void RouteSummaryBar::layOut() {
    const double w = bounds().width();
    if (auto* label = summary_.data()) label->setFrame(QRectF(inset, 10, std::max(0.0, w - 2 * inset), textHeight));
    // Right to left from the last button, each keeping the width it was made with.
    double right = w - inset;
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        ui::Button* button = it->data();
        if (button == nullptr) continue;
        const double width = std::max(buttonHeight, static_cast<double>(button->width()));
        button->setFrame(QRectF(right - width, 10 + textHeight + 6, width, buttonHeight));
        right -= width + buttonGap;
    }
}

}  // namespace peregra
