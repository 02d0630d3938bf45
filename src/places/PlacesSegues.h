#pragma once

namespace peregra {

// Registers the segues of the browsing screens: "showPlaceDescription" and "tagPlacesSegue"
// from the search screen, "placeDescription" from a tag's place list (each pushed).
void registerPlacesSegues();

}  // namespace peregra
