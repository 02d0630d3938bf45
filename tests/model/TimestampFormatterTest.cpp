#include "model/TimestampFormatter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "support/ScopedEnvironment.h"

namespace {

using peregra::test::ProcessZoneAndLocale;

using peregra::timestampFormatter;

TEST(TimestampFormatterTest, SameTextForTheSameInstantWhateverTheZoneAndLocale) {
    struct Case {
        std::int64_t milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {1527843907250, "2018-06-01T09:05:07.250"},
        {0, "1970-01-01T00:00:00.000"},
        {1609459199999, "2020-12-31T23:59:59.999"},
        {1616898600000, "2021-03-28T02:30:00.000"},  // a wall time that Berlin skips
    };
    // The first use, which creates the formatter, happens under a zone far from UTC and a locale
    // with other digits: a formatter that took the process's zone or locale when it was made
    // would then write other text for every case.
    const char* zones[] = {"Pacific/Kiritimati", "Europe/Berlin", "America/St_Johns", "UTC"};
    const QLocale locales[] = {
        QLocale(QLocale::Arabic, QLocale::SaudiArabia), QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const char* zone : zones) {
        for (const QLocale& locale : locales) {
            ProcessZoneAndLocale scope(zone, locale);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(zone) + " " + locale.name().toStdString() + " " + c.text);
                const auto instant =
                    std::chrono::system_clock::time_point(std::chrono::milliseconds(c.milliseconds));
                EXPECT_EQ(timestampFormatter().string(instant), c.text);
            }
        }
    }
}

TEST(TimestampFormatterTest, RacingFirstUsesShareOneFormatter) {
    std::array<const peregra::platform::foundation::DateFormatter*, 8> seen{};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &timestampFormatter(); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto* formatter : seen) EXPECT_EQ(formatter, &timestampFormatter());
}

}  // namespace
