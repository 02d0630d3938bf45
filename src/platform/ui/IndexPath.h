#pragma once

#include <compare>

namespace peregra::platform::ui {

// A row's place in a table: its section and its row within the section, both from 0.
struct IndexPath {
    int section = 0;
    int row = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace peregra::platform::ui
