#include "places/PlacesSegues.h"

#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/ui/SegueRegistry.h"

namespace peregra {

namespace ui = platform::ui;

void registerPlacesSegues() {
    auto& segues = ui::SegueRegistry::shared();
    const auto description = [] { return new PlaceDescriptionViewController; };
    segues.registerSegue<SearchViewController>("showPlaceDescription", ui::SegueKind::show, description);
    segues.registerSegue<SearchViewController>("tagPlacesSegue", ui::SegueKind::show,
                                               [] { return new TagPlacesTableViewController; });
    segues.registerSegue<TagPlacesTableViewController>("placeDescription", ui::SegueKind::show, description);
}

}  // namespace peregra
