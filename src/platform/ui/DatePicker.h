#pragma once

#include <QDate>

#include "platform/ui/Control.h"

class QCalendarWidget;

namespace peregra::platform::ui {

// Picks a calendar day (the date mode; no time of day). The user's choice runs the action;
// dates after the maximum cannot be chosen. Sized like the phone's wheel picker, 216 points
// high, so that it can stand in for the keyboard as a text field's input view.
class DatePicker : public Control {
    Q_OBJECT

public:
    static constexpr double defaultHeight = 216;

    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    QDate date() const;
    // A date after the maximum is taken as the maximum.
    void setDate(const QDate& date);
    QDate maximumDate() const;
    // An invalid date: no maximum.
    void setMaximumDate(const QDate& date);

    // The user picks `date`, as a tap on its day does; refused (false) after the maximum.
    bool userPick(const QDate& date);

    QCalendarWidget* calendar() const { return calendar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace peregra::platform::ui
