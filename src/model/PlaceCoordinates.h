#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/maps/Coordinate.h"

namespace peregra {

// A place's position. The app reads it as latitude and longitude only; the text it came in
// ("lat lon", as the route server, the store and the stored files write it) is kept for the
// edges alone, so that a position read and written again gives the same bytes: the route
// server matches places and favourites by that exact text.
class PlaceCoordinates {
public:
    // 0.0 0.0; a value to be read into.
    PlaceCoordinates() : PlaceCoordinates(platform::maps::Coordinate{}) {}
    // A position of the app's own (a picked place, an imported point): written as coordinateText.
    explicit PlaceCoordinates(platform::maps::Coordinate position);

    // From a coordinates text: pieces split at spaces (several in a row count as one), the first
    // two read as decimal numbers, further pieces ignored. Nothing when there are fewer than two
    // pieces or one of them is not wholly a finite decimal number.
    static std::optional<PlaceCoordinates> fromText(std::string text);

    const platform::maps::Coordinate& coordinate() const { return position_; }
    double latitude() const { return position_.latitude; }
    double longitude() const { return position_.longitude; }

    // The text to write at an edge: the one read, or coordinateText of an own position.
    const std::string& text() const { return text_; }

    // The same position, however it was written.
    friend bool operator==(const PlaceCoordinates& a, const PlaceCoordinates& b) {
        return a.position_ == b.position_;
    }

private:
    PlaceCoordinates(platform::maps::Coordinate position, std::string text);

    platform::maps::Coordinate position_;
    std::string text_;
};

}  // namespace peregra
