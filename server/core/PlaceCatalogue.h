#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace peregra {
struct DBPlace;
}

namespace peregra::server {

// The city's places as served: read once from storage when the server starts (no call changes
// them), with the lookups the calls need. Immutable, so every thread reads it freely.
class PlaceCatalogue {
public:
    struct Entry {
        std::shared_ptr<const DBPlace> place;
        // The place as a place answer (the route and search calls) and as a place record (the
        // pages), each ready to send.
        nlohmann::json responseJson;
        nlohmann::json recordJson;
        // The title as searched (searchFolded).
        std::string foldedTitle;
        // The tag ids (the catalogue's keys) and the English tag names in lower case.
        std::vector<std::string> tagIds;
        std::vector<std::string> englishTags;
    };

    // From the stored JSON texts; a record that does not read as a place, or lacks an id or
    // coordinates, is left out and named in `skipped`.
    static PlaceCatalogue fromRecords(const std::vector<std::string>& records,
                                      std::vector<std::string>& skipped);

    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

    const Entry* byId(const std::string& id) const;
    // The place whose coordinates text is exactly `coordinates`.
    const Entry* byCoordinates(const std::string& coordinates) const;

    // `count` place records from the 1-based `position` on, as a JSON array.
    nlohmann::json page(std::size_t count, std::size_t position) const;
    // Place answers of the places carrying the English tag `tag` (any case), best rated first.
    nlohmann::json withEnglishTag(std::string_view tag) const;
    // Place answers of the places whose title contains `text` regardless of case and
    // diacritics, best rated first.
    nlohmann::json withTitleContaining(std::string_view text) const;

    // Splits a tag list text at ";" and trims the pieces, dropping empty ones.
    static std::vector<std::string> splitTags(std::string_view text);

private:
    nlohmann::json bestRatedFirst(std::vector<std::size_t> indices) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byId_;
    std::unordered_map<std::string, std::size_t> byCoordinates_;
};

// The place answer form of a place record (the two share their fields); nothing without
// coordinates.
nlohmann::json placeResponseJson(const DBPlace& place);

}  // namespace peregra::server
