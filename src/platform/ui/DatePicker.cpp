/*
 * Wraps a QCalendarWidget as a control. The calendar holds the selected date and the limits, so no
 * copy is kept here; its signals for a day the user picks run the action, while setDate leaves the
 * action alone.
 */
#include "platform/ui/DatePicker.h"

#include <QCalendarWidget>
#include <utility>

namespace peregra::platform::ui {

DatePicker::DatePicker(QWidget* parent) : Control(parent) {
    setBackgroundColor(Qt::white);
    // The calendar's own day grid takes the focus and the arrow keys, Return picks the day.
    setFocusPolicy(Qt::NoFocus);
    calendar_ = new QCalendarWidget(this);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar's parts as assistive technology reads them (Qt names only the month and year).
    calendar_->setAccessibleName(QStringLiteral("Date"));
    // These are Qt's internal object names, so a part that is not found is skipped.
    for (const auto& [part, name] :
         {std::pair{"qt_calendar_prevmonth", "Previous month"},
          std::pair{"qt_calendar_nextmonth", "Next month"}, std::pair{"qt_calendar_calendarview", "Days"}}) {
        if (auto* shown = calendar_->findChild<QWidget*>(QLatin1String(part)))
            shown->setAccessibleName(QLatin1String(name));
    }
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate&) { sendAction(); });
    // Return on a day reports activated, not clicked, so both are connected.
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate&) { sendAction(); });
    setSize(390, static_cast<int>(defaultHeight));
}

DatePicker::~DatePicker() = default;

QDate DatePicker::date() const { return calendar_->selectedDate(); }

void DatePicker::setDate(const QDate& date) { calendar_->setSelectedDate(date); }

QDate DatePicker::maximumDate() const {
    const QDate maximum = calendar_->maximumDate();
    // 7999-12-31 stands for no limit: setMaximumDate stores it for an invalid date, and here it
    // turns back into an invalid one.
    return maximum == QDate(7999, 12, 31) ? QDate() : maximum;
}

void DatePicker::setMaximumDate(const QDate& date) {
    calendar_->setMaximumDate(date.isValid() ? date : QDate(7999, 12, 31));
}

bool DatePicker::userPick(const QDate& date) {
    // Refused here, since setSelectedDate would move an out-of-range date to the nearest limit
    // instead.
    if (!date.isValid() || date > calendar_->maximumDate() || date < calendar_->minimumDate()) return false;
    calendar_->setSelectedDate(date);
    // setSelectedDate emits neither clicked nor activated, so the action is run by hand.
    sendAction();
    return true;
}

void DatePicker::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    calendar_->setGeometry(rect());
}

}  // namespace peregra::platform::ui
