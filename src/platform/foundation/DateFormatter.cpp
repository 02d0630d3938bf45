/*
 * Translates a Unicode date pattern into a Qt format string once, at construction, and uses that
 * string both to write and to read dates. The translation walks the pattern: a run of one letter
 * goes through the field table, and other text is added as a literal. Writing moves the date into
 * the formatter's zone before formatting. Reading first gets the wall time without regard to that
 * zone and then places it there.
 */
#include "platform/foundation/DateFormatter.h"

#include <QDateTime>
#include <stdexcept>

namespace peregra::platform::foundation {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void appendLiteral(QString& format, char c) {
    if (c == '\'') {
        format += QStringLiteral("''");
    } else if (isAsciiLetter(c)) {
        // A letter is a field in Qt's format too; quoting keeps it literal.
        format += QLatin1Char('\'');
        format += QLatin1Char(c);
        format += QLatin1Char('\'');
    } else {
        format += QLatin1Char(c);
    }
}

// The run length picks the form: E, EE and EEE give "ddd", EEEE gives "dddd", and a lone y gives
// the full year. A length that a case does not accept breaks out of the switch to the throw, so
// MMMMM or SS is refused instead of being written in some other form.
QString qtField(char letter, std::size_t count) {
    auto repeat = [](char c, std::size_t n) { return QString(static_cast<qsizetype>(n), QLatin1Char(c)); };
    switch (letter) {
        case 'y':
            if (count == 2) return QStringLiteral("yy");
            if (count == 1 || count == 4) return QStringLiteral("yyyy");
            break;
        case 'M':
            if (count <= 4) return repeat('M', count);
            break;
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's':
            if (count <= 2) return repeat(letter, count);
            break;
        case 'E':
            if (count <= 3) return QStringLiteral("ddd");
            if (count == 4) return QStringLiteral("dddd");
            break;
        case 'S':
            if (count == 3) return QStringLiteral("zzz");
            break;
        case 'a':
            if (count == 1) return QStringLiteral("AP");
            break;
        default:
            break;
    }
    throw std::invalid_argument("unsupported date pattern field");
}

QLocale localeNamed(std::string_view name) {
    if (name == "en_US_POSIX" || name == "POSIX" || name == "C") return QLocale::c();
    return QLocale(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

// Example: "EEE, d MMM y" is read as the runs EEE, d, MMM and y with literals between them, and
// becomes "ddd, d MMM yyyy".
QString DateFormatter::qtFormatFor(std::string_view pattern) {
    QString format;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            // A pair of quotes outside quoted text is one literal quote. It has to be tested
            // first, or the pair would open and close an empty quoted text and write nothing.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                appendLiteral(format, '\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside stands for one quote.
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        appendLiteral(format, '\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                appendLiteral(format, pattern[i]);
                ++i;
            }
            // The loop stops either on the closing quote or at the end of the pattern; the end
            // means that the quote was never closed.
            if (i >= pattern.size()) throw std::invalid_argument("unterminated quote in date pattern");
            ++i;
        } else if (isAsciiLetter(c)) {
            std::size_t count = 1;
            while (i + count < pattern.size() && pattern[i + count] == c) ++count;
            format += qtField(c, count);
            i += count;
        } else {
            appendLiteral(format, c);
            ++i;
        }
    }
    return format;
}

DateFormatter::DateFormatter(std::string_view pattern, std::string_view localeName, QTimeZone timeZone)
    : qtFormat_(qtFormatFor(pattern)), locale_(localeNamed(localeName)), timeZone_(std::move(timeZone)) {}

std::string DateFormatter::string(const QDateTime& date) const {
    return locale_.toString(date.toTimeZone(timeZone_), qtFormat_).toStdString();
}

std::string DateFormatter::string(std::chrono::system_clock::time_point instant) const {
    // Rounds towards the past on both sides of 1970: half a millisecond before the epoch gives -1,
    // where a plain cast would give 0.
    const auto milliseconds =
        std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
    return string(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), timeZone_));
}

std::optional<QDateTime> DateFormatter::date(std::string_view text) const {
    // Qt's parser reads wall-clock fields in the process's own time zone, where some wall times
    // do not exist. Reading them as UTC (a zone without gaps) and then placing the same wall
    // time in the formatter's zone keeps the process's zone out of the result.
    const QString input =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + QStringLiteral(" UTC");
    // The zone is added to the text and to the format alike, so the two still have to match as a
    // whole.
    const QDateTime parsed = locale_.toDateTime(input, qtFormat_ + QStringLiteral(" t"));
    if (!parsed.isValid()) return std::nullopt;
    const QDateTime utc = parsed.toUTC();
    // Keeps the clock reading, not the instant: a text that says 12:00 was parsed as 12:00 UTC and
    // becomes 12:00 in timeZone_.
    QDateTime placed(utc.date(), utc.time(), timeZone_);
    if (!placed.isValid()) return std::nullopt;
    return placed;
}

}  // namespace peregra::platform::foundation
