#pragma once

#include "places/CollapsingHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace peregra {

class CollapsingView;

// A stand-alone screen on a collapsing view: the header says "Hello" over the "Background"
// picture, the list has forty rows "Cell 0" to "Cell 39", and the header collapses between 44
// and 88 points as the list's offset changes. The list does not scroll by dragging, so only
// offsets set by code move it. No screen of the application opens it.
class CollapsingViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr int numberOfRows = 40;

    CollapsingViewController();
    ~CollapsingViewController() override;

    // Owned by the view.
    CollapsingView* collapsingView = nullptr;
    CollapsingHeader header{44, 88};

    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ui::TableView& scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

}  // namespace peregra
