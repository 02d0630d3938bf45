#pragma once

#include <memory>

namespace peregra::platform::ui {
class SegueRegistry;
}

namespace peregra {

struct AppServices;

// Registers in `segues` the segues of the browsing screens: "showPlaceDescription" and
// "tagPlacesSegue" from the search screen, "placeDescription" from a tag's place list (each
// pushed); the screens they make work with `services`.
void registerPlacesSegues(platform::ui::SegueRegistry& segues, std::shared_ptr<const AppServices> services);

}  // namespace peregra
