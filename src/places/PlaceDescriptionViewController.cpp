#include "places/PlaceDescriptionViewController.h"

#include <QLabel>

#include "model/PlaceRoute.h"
#include "platform/ui/View.h"

namespace peregra {

PlaceDescriptionViewController::PlaceDescriptionViewController() = default;

PlaceDescriptionViewController::~PlaceDescriptionViewController() = default;

void PlaceDescriptionViewController::viewDidLoad() {
    const std::string title = placeRoute && placeRoute->title ? *placeRoute->title : std::string();
    setTitle(title);
    auto* label = new QLabel(QString::fromStdString(title), view());
    label->setObjectName("placeTitle");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet("color: #1C1C1E; font-size: 20px; font-weight: bold;");
    label->setGeometry(view()->rect().adjusted(16, 0, -16, 0));
    view()->addSubview(label);
}

}  // namespace peregra
