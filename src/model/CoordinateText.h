#pragma once

#include <string>

namespace peregra {

// Latitude, one space, longitude. Each number has at most 15 significant digits and no
// trailing zeros, plain decimal unless its decimal exponent is below -4 or at least 15 (then
// exponent form, as 1e-05); a whole number gets ".0" (55.0, not 55).
std::string coordinateText(double latitude, double longitude);

// One number of a coordinates text, written as above.
std::string coordinateNumberText(double value);

}  // namespace peregra
