/*
 * Converts a birth date between two text forms by way of a QDate, so that just the calendar day
 * crosses over. Parsing goes through dayOf and formatting through textOf; shown and forServer try
 * a parse first and hand the input back when it fails.
 */
#include "account/BirthDate.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "platform/foundation/DateFormatter.h"

namespace peregra::birthDate {

namespace {
using platform::foundation::DateFormatter;

// Made on each use: the device's locale and time zone may change while the program runs.
DateFormatter displayFormatter() {
    return DateFormatter("d MMM yyyy", QLocale().name().toStdString(), QTimeZone::systemTimeZone());
}
DateFormatter serverFormatter() {
    return DateFormatter("yyyy-MM-dd'T'HH:mm:ss", "en_US_POSIX", QTimeZone::systemTimeZone());
}

std::optional<QDate> dayOf(const DateFormatter& formatter, const std::string& text) {
    if (text.empty()) return std::nullopt;
    const std::optional<QDateTime> instant = formatter.date(text);
    if (!instant) return std::nullopt;
    // The instant is moved into the formatter's zone before its day is taken; read in another
    // zone, a local midnight could fall on the neighbouring day.
    return instant->toTimeZone(formatter.timeZone()).date();
}

std::string textOf(const DateFormatter& formatter, const QDate& day) {
    return formatter.string(QDateTime(day, QTime(0, 0), formatter.timeZone()));
}
}  // namespace

std::optional<QDate> fromDisplay(const std::string& text) { return dayOf(displayFormatter(), text); }
std::optional<QDate> fromServer(const std::string& text) { return dayOf(serverFormatter(), text); }
std::string displayText(const QDate& day) { return textOf(displayFormatter(), day); }
std::string serverText(const QDate& day) { return textOf(serverFormatter(), day); }

std::string shown(const std::string& stored) {
    if (fromDisplay(stored)) return stored;
    if (const auto day = fromServer(stored)) return displayText(*day);
    return stored;
}

std::string forServer(const std::string& text) {
    // In an English locale "5 Mar 1990" becomes "1990-03-05T00:00:00", as textOf formats the day's
    // midnight.
    if (const auto day = fromDisplay(text)) return serverText(*day);
    return text;
}

}  // namespace peregra::birthDate
