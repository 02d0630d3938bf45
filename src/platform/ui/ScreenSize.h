#pragma once

namespace peregra::platform::ui {

// A phone screen's size in points: the window's size when it opens, and the size a screen's view
// has until its container places it.
struct ScreenSize {
    static constexpr int defaultWidth = 390;
    static constexpr int defaultHeight = 844;
};

}  // namespace peregra::platform::ui
