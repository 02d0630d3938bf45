#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <QLocale>
#include <QString>
#include <QTimeZone>

class QDateTime;

namespace peregra::platform::foundation {

// Writes and reads dates with a fixed pattern, locale and time zone, whatever the process's
// own time zone or locale is.
//
// The pattern uses Unicode date field symbols: yyyy yy, M MM MMM MMMM, d dd, E EEE EEEE,
// H HH, h hh, m mm, s ss, SSS, a, and literal text in single quotes ('' for a quote). The
// calendar is the Gregorian one, as the ISO 8601 calendar is. A pattern letter outside this
// set is a programming error (std::invalid_argument at construction).
class DateFormatter {
public:
    // `localeName` "en_US_POSIX" (or "POSIX") gives the fixed C locale.
    DateFormatter(std::string_view pattern, std::string_view localeName, QTimeZone timeZone);

    std::string string(const QDateTime& date) const;
    std::string string(std::chrono::system_clock::time_point instant) const;
    // The instant the text names, or nothing when the text does not match the pattern whole.
    std::optional<QDateTime> date(std::string_view text) const;

    const QString& qtFormat() const { return qtFormat_; }
    const QLocale& locale() const { return locale_; }
    const QTimeZone& timeZone() const { return timeZone_; }

    // The Qt format string for a Unicode date pattern (see above).
    static QString qtFormatFor(std::string_view pattern);

private:
    QString qtFormat_;
    QLocale locale_;
    QTimeZone timeZone_;
};

}  // namespace peregra::platform::foundation
