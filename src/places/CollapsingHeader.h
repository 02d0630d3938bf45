#pragma once

namespace peregra::platform::ui {
class LayoutConstraint;
class TableView;
}  // namespace peregra::platform::ui

namespace peregra {

// The collapsing header rule, for a picture header above a list: the header shrinks while the
// list scrolls down and grows back only while the list is pulled at or above its top, between
// `minHeaderHeight` and `maxHeaderHeight` points. The header's height is the constant of its
// height constraint. While the header absorbs a scroll the list is put back where it was, so the
// list itself does not move. A list whose content fits beside a collapsed header never moves
// the header.
//
// Use: keep one per screen, made with the screen's two heights, and call `scrollViewDidScroll`
// from the list delegate's callback of the same name:
//
//     CollapsingHeader collapsing{100, 200};
//     void scrollViewDidScroll(TableView& table) override {
//         if (collapsing.scrollViewDidScroll(table, *headerHeightConstraint))
//             avatar->setAlpha(collapsing.expandedFraction(headerHeightConstraint->constant()));
//     }
struct CollapsingHeader {
    double minHeaderHeight = 44;
    double maxHeaderHeight = 88;
    // The list's vertical content offset after the previous scroll event.
    double previousScrollOffset = 0;

    // Applies the rule to one scroll event of `list`, changing `headerHeight`'s constant and the
    // list's content offset when the header absorbs the scroll. Returns whether the header's
    // height changed. Setting the offset back fires the list's scroll event again, which comes
    // back here and changes nothing more.
    bool scrollViewDidScroll(platform::ui::TableView& list, platform::ui::LayoutConstraint& headerHeight);

    // How far a header of `height` is open: 0 at the minimum, 1 at the maximum.
    double expandedFraction(double height) const;
};

}  // namespace peregra
