#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace Ui {
class CollapsingView;
}

namespace peregra::platform::mapview {
class MapView;
}

namespace peregra::platform::ui {
class ImageView;
class Label;
class LayoutConstraint;
class TableView;
}  // namespace peregra::platform::ui

namespace peregra {

// A picture header with a title over a dark band, and a list below it, laid out by the layout
// "CollapsingView". The header's height is `headerHeightConstraint`; the list takes the rest.
// The list does not scroll by dragging. The parts are owned by the view.
class CollapsingView : public platform::ui::View {
    Q_OBJECT

public:
    // The header's height as the layout has it.
    static constexpr double headerHeight = 200;

    explicit CollapsingView(QWidget* parent = nullptr);
    ~CollapsingView() override;

    platform::ui::View* contentView = nullptr;
    platform::ui::ImageView* blackFooterImageView = nullptr;
    platform::ui::ImageView* imageView = nullptr;
    // Where a small fixed map shows instead of the picture; hidden until a screen shows it.
    platform::ui::View* gMapView = nullptr;
    // The map a screen put into gMapView, if any.
    platform::mapview::MapView* mapView = nullptr;
    platform::ui::Label* imageTitle = nullptr;
    platform::ui::TableView* tableView = nullptr;
    platform::ui::LayoutConstraint* headerHeightConstraint = nullptr;
    // The header itself: the picture, the map, the band and the title are inside it.
    platform::ui::View* header = nullptr;

private:
    std::unique_ptr<Ui::CollapsingView> form_;
};

}  // namespace peregra
