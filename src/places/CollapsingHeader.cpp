/*
 * Trades scroll movement for header height: scrolling down shrinks the header, and pulling at the
 * top grows it, each within its limits. The offset remembered from the previous call supplies the
 * distance moved.
 */
#include "places/CollapsingHeader.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace peregra {

bool CollapsingHeader::scrollViewDidScroll(platform::ui::TableView& list,
                                           platform::ui::LayoutConstraint& headerHeight) {
    const double y = list.contentOffset().y();
    const double frameHeight = list.frame().height();
    const double contentHeight = list.contentHeight();
    const double h = headerHeight.constant();

    const double d = y - previousScrollOffset;
    const bool scrollingDown = d > 0 && y > 0;
    // The header grows only at or above the top edge, so scrolling up mid-list leaves it alone.
    const bool scrollingUp = d < 0 && y < contentHeight - frameHeight && y <= 0;

    // Content that fits beside a collapsed header leaves everything as it is, the remembered
    // offset included.
    if (!(frameHeight + h - minHeaderHeight < contentHeight)) return false;

    double newHeight = h;
    if (scrollingDown) {
        newHeight = std::max(minHeaderHeight, h - std::abs(d));
    } else if (scrollingUp) {
        newHeight = std::min(maxHeaderHeight, h + std::abs(d));
    }
    const bool changed = newHeight != h;
    if (changed) {
        headerHeight.setConstant(newHeight);
        // The list goes back to its earlier offset, so the movement resizes the header instead of
        // also scrolling the content.
        list.setContentOffset(QPointF(list.contentOffset().x(), previousScrollOffset));
    }
    // Read back after the possible reset, so the next difference starts from where the list really
    // is.
    previousScrollOffset = list.contentOffset().y();
    return changed;
}

double CollapsingHeader::expandedFraction(double height) const {
    const double range = maxHeaderHeight - minHeaderHeight;
    // An empty range counts as fully expanded and avoids dividing by zero.
    if (range <= 0) return 1;
    return std::clamp((height - minHeaderHeight) / range, 0.0, 1.0);
}

}  // namespace peregra
