#include "BaseMapData.h"

namespace peregra {

void linkCityBaseMap() {}

}  // namespace peregra
