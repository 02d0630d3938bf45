/*
 * Connects a fixed list to a collapsing header. loadView builds the view, viewDidLoad fills it and
 * makes this object the table's data source and delegate, and from then on scroll events go to the
 * header rule together with the height constraint it changes.
 */
#include "places/CollapsingViewController.h"

#include <QLabel>
#include <string>

#include "places/CollapsingView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace peregra {

namespace ui = platform::ui;

CollapsingViewController::CollapsingViewController() = default;

CollapsingViewController::~CollapsingViewController() {
    // The pointer is still null when loadView never ran. Otherwise the table may outlive this
    // object, so it must not keep pointers to it.
    if (collapsingView != nullptr) {
        collapsingView->tableView->setDataSource(nullptr);
        collapsingView->tableView->setDelegate(nullptr);
    }
}

void CollapsingViewController::loadView() {
    auto* root = new ui::View;  // owned through setView
    root->setBackgroundColor(Qt::white);
    root->setSize(390, 700);
    collapsingView = new CollapsingView(root);
    collapsingView->setFrame(root->bounds());
    collapsingView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    setView(root);
}

void CollapsingViewController::viewDidLoad() {
    collapsingView->imageTitle->setText(tr("Hello"));
    collapsingView->imageView->setImage(ui::Image::named("Background"));
    // CollapsingView starts its header at 200 points, outside this screen's range of 44 to 88, so
    // the header is brought to 88 before scrolling begins.
    collapsingView->headerHeightConstraint->setConstant(header.maxHeaderHeight);
    collapsingView->tableView->setDataSource(this);
    collapsingView->tableView->setDelegate(this);
}

int CollapsingViewController::numberOfRowsInSection(ui::TableView&, int) { return numberOfRows; }

std::unique_ptr<ui::TableViewCell> CollapsingViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                   ui::IndexPath indexPath) {
    auto cell = std::make_unique<ui::TableViewCell>();
    cell->textLabel()->setText(tr("Cell %1").arg(indexPath.row));
    return cell;
}

void CollapsingViewController::scrollViewDidScroll(ui::TableView& scrollView) {
    header.scrollViewDidScroll(scrollView, *collapsingView->headerHeightConstraint);
}

}  // namespace peregra
