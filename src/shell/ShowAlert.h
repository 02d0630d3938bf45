#pragma once

#include <string>

namespace peregra::platform::ui {
class ViewController;
}

namespace peregra {

// The alert every screen uses for a failure the user sees: `title`, `message` and one "Ok"
// button that only closes it, presented animated by `presenter`.
void showAlert(platform::ui::ViewController& presenter, const std::string& title, const std::string& message);

}  // namespace peregra
