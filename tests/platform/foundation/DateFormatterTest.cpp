/*
 * Checks that DateFormatter turns Unicode date patterns into Qt formats, and that it writes and
 * reads dates by its own pattern, locale and zone. The conversion is tested by itself through
 * qtFormatFor(). The other tests build formatters with a fixed zone and use them while
 * ProcessZoneAndLocale has set the process to something else, so a leak of process settings would
 * show in the text or the instant. Writing and reading share one instant, whose 250 ms matter
 * wherever a pattern has no fraction.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include "support/ScopedEnvironment.h"

namespace {

using peregra::test::ProcessZoneAndLocale;

using peregra::platform::foundation::DateFormatter;

// 2018-06-01T09:05:07.250Z
const qint64 kInstantMs = 1527843907250;

TEST(DateFormatterTest, TranslatesUnicodePatternsToQtFormats) {
    struct Case {
        const char* pattern;
        const char* qt;
    };
    // SSS becomes zzz, EEEE becomes dddd and a becomes AP, while the other fields here keep their
    // letters. Literal text is quoted one character at a time, so 'at' turns into 'a''t', and the
    // doubled quote in o''clock stays a doubled quote between 'o' and 'c'.
    const Case cases[] = {
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", "yyyy-MM-dd'T'HH:mm:ss.zzz"},
        {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"EEEE, d MMMM yy h:mm a", "dddd, d MMMM yy h:mm AP"},
        {"'at' HH 'o''clock'", "'a''t' HH 'o''''c''l''o''c''k'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(DateFormatter::qtFormatFor(c.pattern).toStdString(), c.qt);
    }
    // What cannot be translated must throw and not be copied through: zzz, for one, would print
    // milliseconds in Qt.
    for (const char* bad : {"yyyy-MM-dd zzz", "Q", "'unclosed", "yyyyy"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DateFormatter::qtFormatFor(bad), std::invalid_argument);
    }
}

TEST(DateFormatterTest, WritesTheSameTextWhateverTheProcessZoneAndLocale) {
    const DateFormatter timestamp("yyyy-MM-dd'T'HH:mm:ss.SSS", "en_US_POSIX", QTimeZone::utc());
    const DateFormatter named("EEEE d MMMM yyyy h:mm a", "en_US_POSIX", QTimeZone::utc());
    // The offset is 5 h 30 min east of UTC, so 09:05 UTC is written as 14:35.
    const DateFormatter shifted("yyyy-MM-dd HH:mm", "en_US_POSIX", QTimeZone(5 * 3600 + 1800));
    const auto instant = std::chrono::system_clock::time_point(std::chrono::milliseconds(kInstantMs));
    const char* zones[] = {"UTC", "Asia/Kathmandu", "America/Los_Angeles", "Europe/Berlin"};
    // Arabic for Egypt has its own digits and Russian its own day and month names, so either would
    // alter the text if the process locale were used.
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Russian, QLocale::Russia),
                               QLocale(QLocale::Thai, QLocale::Thailand)};
    for (const char* zone : zones) {
        for (const QLocale& locale : locales) {
            SCOPED_TRACE(std::string(zone) + " " + locale.name().toStdString());
            ProcessZoneAndLocale scope(zone, locale);
            EXPECT_EQ(timestamp.string(instant), "2018-06-01T09:05:07.250");
            // This QDateTime is in the process's local time, so the formatter has to convert it to
            // its own zone before writing.
            EXPECT_EQ(timestamp.string(QDateTime::fromMSecsSinceEpoch(kInstantMs)),
                      "2018-06-01T09:05:07.250");
            EXPECT_EQ(named.string(instant), "Friday 1 June 2018 9:05 AM");
            EXPECT_EQ(shifted.string(instant), "2018-06-01 14:35");
        }
    }
}

TEST(DateFormatterTest, ReadsTextInItsOwnZoneOnly) {
    const DateFormatter server("yyyy-MM-dd'T'HH:mm:ss", "en_US_POSIX", QTimeZone::utc());
    // 02:30 on that day does not exist in Berlin (clocks jump from 02:00 to 03:00); in UTC it does.
    ProcessZoneAndLocale scope("Europe/Berlin", QLocale(QLocale::German, QLocale::Germany));
    auto gap = server.date("2021-03-28T02:30:00");
    ASSERT_TRUE(gap.has_value());
    // This is 02:30 UTC on that day, so the hour missing in Berlin has neither shifted nor
    // rejected the text.
    EXPECT_EQ(gap->toMSecsSinceEpoch(), 1616898600000);
    auto plain = server.date("2018-06-01T09:05:07");
    ASSERT_TRUE(plain.has_value());
    // The pattern reads whole seconds, so the result lies 250 ms before kInstantMs.
    EXPECT_EQ(plain->toMSecsSinceEpoch(), kInstantMs - 250);
    EXPECT_EQ(server.string(*plain), "2018-06-01T09:05:07");
    // The whole text must fit the pattern: a missing time, one extra character or month 13 gives
    // no date at all.
    for (const char* bad : {"", "2018-06-01", "2018-06-01T09:05:07x", "2018-13-01T09:05:07", "garbage"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(server.date(bad).has_value());
    }
}

}  // namespace
