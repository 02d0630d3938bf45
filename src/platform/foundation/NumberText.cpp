#include "platform/foundation/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace peregra::platform::foundation {

std::string fixedText(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // 309 digits before the point at most, plus sign, point and the decimals.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                      decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals));
    if (error != std::errc()) return "nan";
    return std::string(buffer.data(), end);
}

}  // namespace peregra::platform::foundation
