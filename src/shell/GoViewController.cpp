/*
 * Holds only the defaulted constructor and destructor of an empty screen.
 */
#include "shell/GoViewController.h"

namespace peregra {

GoViewController::GoViewController() = default;
GoViewController::~GoViewController() = default;

}  // namespace peregra
