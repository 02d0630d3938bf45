#include "model/CoordinateText.h"

#include <charconv>
#include <cmath>

namespace peregra {

std::string coordinateNumberText(double value) {
    // Both zeros are the same position; the text is also a stop's identity, so -0 must not
    // make a second one.
    if (value == 0.0) value = 0.0;
    // to_chars ignores the process locale (a Qt application adopts the user's, which may write
    // a decimal comma); "general" with 15 digits drops trailing zeros and switches to exponent
    // form below 1e-4 and from 1e15 on.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string coordinateText(double latitude, double longitude) {
    return coordinateNumberText(latitude) + " " + coordinateNumberText(longitude);
}

}  // namespace peregra
