#pragma once

#include <string>

namespace peregra::platform::foundation {

// `value` in plain decimal form with exactly `decimals` digits after the point (as "%.Nf"
// would write it in the C locale), whatever locale the process runs in: a Qt application takes
// the user's locale for the C library, where printf may write a decimal comma.
std::string fixedText(double value, int decimals);

}  // namespace peregra::platform::foundation
