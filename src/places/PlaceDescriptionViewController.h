#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace peregra {

struct PlaceRoute;

// A stand-in for the place description screen that "placeSegue" opens: it takes the stop in
// `placeRoute` and shows only its title. The full screen (picture, details, favourites, adding
// to the route) replaces it in a later step.
class PlaceDescriptionViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    PlaceDescriptionViewController();
    ~PlaceDescriptionViewController() override;

    // Set by the screen that opens this one, before the view loads.
    std::shared_ptr<PlaceRoute> placeRoute;

protected:
    void viewDidLoad() override;
};

}  // namespace peregra
