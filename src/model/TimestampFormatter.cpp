#include "model/TimestampFormatter.h"

#include <QTimeZone>

#include "platform/foundation/DateFormatter.h"

namespace peregra {

const platform::foundation::DateFormatter& timestampFormatter() {
    // A function-local static is created once, and the language makes racing first uses wait.
    static const platform::foundation::DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ss.SSS", "en_US_POSIX",
                                                               QTimeZone::utc());
    return formatter;
}

}  // namespace peregra
