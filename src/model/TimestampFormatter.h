#pragma once

namespace peregra::platform::foundation {
class DateFormatter;
}

namespace peregra {

// The one formatter of the process for record timestamps: ISO calendar, locale "en_US_POSIX",
// UTC, "yyyy-MM-dd'T'HH:mm:ss.SSS" (2018-06-01T09:05:07.250). Created on first use, safely when
// first uses race, and never changed afterwards.
const platform::foundation::DateFormatter& timestampFormatter();

}  // namespace peregra
