#include "places/RouteCardViewCell.h"

#include <QLabel>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "places/FittedText.h"
#include "places/RatingBadge.h"
#include "platform/foundation/NumberText.h"
#include "resources/Resources.h"

namespace peregra {

namespace {
QString titleOf(const std::shared_ptr<PlaceRoute>& stop) {
    return stop && stop->title ? QString::fromStdString(*stop->title) : QString();
}
}  // namespace

RouteCardViewCell::RouteCardViewCell() {
    registerResources();
    if (QWidget* root = loadContentLayout("RouteCardViewCell")) {
        titleFrom = root->findChild<QLabel*>("titleFrom");
        titleTo = root->findChild<QLabel*>("titleTo");
        rating = root->findChild<QLabel*>("rating");
    }
    for (QLabel** part : {&titleFrom, &titleTo, &rating}) {
        if (*part == nullptr) {
            *part = new QLabel(contentView());
            (*part)->hide();
        }
    }
    resize(width(), static_cast<int>(height));
}

RouteCardViewCell::~RouteCardViewCell() = default;

void RouteCardViewCell::configure(const DBRoute& route) {
    if (route.route.empty()) {
        showFitted(*titleFrom, QString());
        showFitted(*titleTo, QString());
    } else {
        showFitted(*titleFrom, titleOf(route.route.front()));
        showFitted(*titleTo, titleOf(route.route.back()));
    }
    const std::string shown =
        route.rating ? platform::foundation::fixedText(*route.rating, 0) : std::string();
    ratingColor_ = RatingBadge::apply(*rating, route.rating, shown);
}

}  // namespace peregra
