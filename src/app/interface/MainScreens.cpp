/*
 * Defines the callback that runApplication passes to applicationMain.
 */
#include "app/interface/MainScreens.h"

namespace peregra {

void loadMainInterface(platform::ui::Application&) {}

}  // namespace peregra
