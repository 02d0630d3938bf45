#pragma once

#include "platform/ui/ViewController.h"

namespace peregra {

// The go tab's screen: it shows nothing. The tab bar turns a selection of its item into the
// play/stop action and then shows the map tab.
class GoViewController : public platform::ui::ViewController {
    Q_OBJECT

public:
    GoViewController();
    ~GoViewController() override;
};

}  // namespace peregra
