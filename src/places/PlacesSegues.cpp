/*
 * Ties the segue names of the browsing screens to factories that make each destination screen when
 * its segue is performed.
 */
#include "places/PlacesSegues.h"

#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/ui/SegueRegistry.h"

namespace peregra {

namespace ui = platform::ui;

void registerPlacesSegues(ui::SegueRegistry& segues, std::shared_ptr<const AppServices> services) {
    // One factory serves both ways to a place's description. It captures the shared pointer by
    // value, so the services live as long as the factory does.
    const auto description = [services] { return new PlaceDescriptionViewController(services); };
    segues.registerSegue<SearchViewController>("showPlaceDescription", ui::SegueKind::show, description);
    segues.registerSegue<SearchViewController>("tagPlacesSegue", ui::SegueKind::show, [services] {
        return new TagPlacesTableViewController(services);
    });
    segues.registerSegue<TagPlacesTableViewController>("placeDescription", ui::SegueKind::show, description);
}

}  // namespace peregra
