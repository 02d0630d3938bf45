#pragma once

#include <memory>

namespace peregra::platform::ui {

// Keeps `object` alive until control is back in the event loop: a screen dismissed or popped
// from inside one of its own button handlers must not delete that button under Qt's feet.
void releaseLater(std::shared_ptr<void> object);

}  // namespace peregra::platform::ui
