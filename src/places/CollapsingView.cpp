/*
 * Builds a picture header over a list from a generated form and hands its widgets out through
 * public pointers, so that screens can fill them directly. The constructor does all the work: the
 * form is set up first, then the pointers are copied, then the header gets a constraint whose
 * constant screens change later.
 */
#include "places/CollapsingView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "ui_CollapsingView.h"

namespace peregra {

namespace ui = platform::ui;

CollapsingView::CollapsingView(QWidget* parent)
    : View(parent), form_(std::make_unique<Ui::CollapsingView>()) {
    contentView = new ui::View(this);
    form_->setupUi(contentView);
    contentView->setFrame(bounds());
    contentView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    header = form_->header;
    imageView = form_->imageView;
    gMapView = form_->gMapView;
    blackFooterImageView = form_->blackFooterImageView;
    imageTitle = form_->imageTitle;
    tableView = form_->tableView;
    headerHeightConstraint =
        new ui::LayoutConstraint(*header, ui::LayoutConstraint::Attribute::height, headerHeight);

    imageView->setContentMode(ui::ImageView::ContentMode::scaleAspectFill);
    imageView->setClipsToBounds(true);
    blackFooterImageView->setBackgroundColor(Qt::black);
    // Partly clear, so the picture shows through the band under the white title.
    blackFooterImageView->setAlpha(0.6);
    gMapView->hide();
    imageTitle->setTextColor(Qt::white);
    imageTitle->setBold(true);
    imageTitle->setFontSize(20);
    imageTitle->setTextInset(16);
    tableView->setScrollEnabled(false);
}

// Defined here because deleting form_ needs the complete form type, which the header only
// declares.
CollapsingView::~CollapsingView() = default;

}  // namespace peregra
