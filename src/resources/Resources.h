#pragma once

namespace peregra {

// Registers the application's layouts ("PlaceCardViewCell", "RouteCardViewCell",
// "UserInfoTableViewCell") with the layout registry and makes sure the image assets
// (":/images/<name>.svg") are loaded. Safe to call any number of times, from the main thread.
void registerResources();

}  // namespace peregra
