/*
 * Fills a favourite route's card from its stops, rating and figures. The constructor sets up the
 * layout and the badge's fixed looks, and configure() then writes every changing part, empty texts
 * included, so nothing of a previously shown route remains.
 */
#include "places/RouteCardViewCell.h"

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/RouteFigures.h"
#include "places/RatingBadge.h"
#include "platform/foundation/NumberText.h"

namespace peregra {

namespace {
std::string titleOf(const std::shared_ptr<PlaceRoute>& stop) {
    // A null stop or one without a title yields an empty text, so callers need no checks of their
    // own.
    return stop && stop->title ? *stop->title : std::string();
}
}  // namespace

RouteCardViewCell::RouteCardViewCell() {
    ui.setupUi(contentView());
    RatingBadge::style(*ui.rating);
    setSize(width(), static_cast<int>(height));
}

RouteCardViewCell::~RouteCardViewCell() = default;

void RouteCardViewCell::configure(const DBRoute& route) {
    // front() and back() need a stop to exist, hence the empty checks; a route of one stop shows
    // the same title at both ends.
    ui.titleFrom->setText(route.route.empty() ? std::string() : titleOf(route.route.front()));
    ui.titleTo->setText(route.route.empty() ? std::string() : titleOf(route.route.back()));
    const std::string shown =
        route.rating ? platform::foundation::fixedText(*route.rating, 0) : std::string();
    // The colour comes from the exact rating, not from the text without decimals.
    ratingColor_ = RatingBadge::apply(*ui.rating, route.rating, shown);
    const auto figures = RouteFigures::of(route);
    ui.figures->setText(figures ? figures->totalText() : std::string());
    // Read out as its two ends and its rating.
    QString name =
        route.route.empty()
            ? QStringLiteral("Route")
            : QString::fromStdString(titleOf(route.route.front()) + " to " + titleOf(route.route.back()));
    if (!shown.empty()) name += QStringLiteral(", ") + QString::fromStdString(shown);
    setAccessibleName(name);
}

}  // namespace peregra
