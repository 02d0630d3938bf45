/*
 * Builds the place catalogue from stored JSON texts and answers lookups and searches from it.
 * Loading does the costly work once: it parses each record, renders both JSON forms and folds
 * titles and tags. The two maps hold positions in the entry list, and the searches scan that list,
 * collect positions and hand them to one shared sorting step.
 */
#include "core/PlaceCatalogue.h"

#include <algorithm>

#include "core/StrictJson.h"
#include "core/TextFolding.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"

namespace peregra::server {

// A place without coordinates gives JSON null, not an empty object.
nlohmann::json placeResponseJson(const DBPlace& place) {
    if (!place.coordinates) return nullptr;
    DBPlaceRouteResponse response;
    // Copies only the base part that both types share; id and coordinates lie outside it and are
    // set separately.
    static_cast<PlaceFields&>(response) = place;
    response.id = place.id;
    response.coordinates = *place.coordinates;
    return response.toJson();
}

std::vector<std::string> PlaceCatalogue::splitTags(std::string_view text) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    // The bound is inclusive so that empty text and a trailing ";" end normally: the last piece
    // sets start to size + 1. For example, " a; ;b" gives "a" and "b".
    while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        auto piece = text.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (!piece.empty()) tags.emplace_back(piece);
        start = end + 1;
    }
    return tags;
}

PlaceCatalogue PlaceCatalogue::fromRecords(const std::vector<std::string>& records,
                                           std::vector<std::string>& skipped) {
    PlaceCatalogue catalogue;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto json = parseStrictJson(records[i]);
        auto place =
            json.ok() ? DBPlace::fromJson(json.value()) : platform::foundation::Failure{json.error()};
        // The order matters: the value may be touched only once the parse is known to have
        // succeeded, and the id only once it is known to exist. Of records with the same id the
        // first one stays.
        if (!place.ok() || !place.value()->id || !place.value()->coordinates ||
            catalogue.byId_.count(*place.value()->id) != 0) {
            // Numbered from 1 by position in the input, so the first record is "place 1".
            skipped.push_back("place " + std::to_string(i + 1) + ": " +
                              (place.ok() ? "no id or coordinates, or an id met before" : place.error()));
            continue;
        }
        const auto& record = *place.value();
        Entry entry;
        entry.place = place.value();
        entry.responseJson = placeResponseJson(record);
        entry.recordJson = record.toJson();
        entry.foldedTitle = searchFolded(record.title.value_or(""));
        entry.tagIds = splitTags(record.tags.value_or(""));
        for (const auto& tag : splitTags(record.englishTags.value_or("")))
            entry.englishTags.push_back(caseFolded(tag));
        // The current size is the position this entry is about to get, so both maps must be filled
        // before the push_back. Positions, unlike pointers, stay valid while the list grows.
        catalogue.byId_.emplace(*record.id, catalogue.entries_.size());
        // emplace does not overwrite: when two places share a coordinates text, the lookup finds
        // the first, while both stay in the list.
        catalogue.byCoordinates_.emplace(record.coordinates->text(), catalogue.entries_.size());
        catalogue.entries_.push_back(std::move(entry));
    }
    return catalogue;
}

const PlaceCatalogue::Entry* PlaceCatalogue::byId(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &entries_[found->second];
}

const PlaceCatalogue::Entry* PlaceCatalogue::byCoordinates(const std::string& coordinates) const {
    const auto found = byCoordinates_.find(coordinates);
    return found == byCoordinates_.end() ? nullptr : &entries_[found->second];
}

nlohmann::json PlaceCatalogue::page(std::size_t count, std::size_t position) const {
    auto array = nlohmann::json::array();
    // Position 3 with count 2 gives the entries at 2 and 3. A position past the end gives an empty
    // array, as does 0, whose subtraction wraps to the largest value.
    for (std::size_t i = position - 1; i < entries_.size() && i < position - 1 + count; ++i) {
        array.push_back(entries_[i].recordJson);
    }
    return array;
}

nlohmann::json PlaceCatalogue::bestRatedFirst(std::vector<std::size_t> indices) const {
    // Stable, so places with equal ratings keep their catalogue order. A missing rating counts as
    // -1 and sorts after every rating from 0 up.
    std::stable_sort(indices.begin(), indices.end(), [this](std::size_t a, std::size_t b) {
        return entries_[a].place->rating.value_or(-1) > entries_[b].place->rating.value_or(-1);
    });
    auto array = nlohmann::json::array();
    for (auto index : indices) array.push_back(entries_[index].responseJson);
    return array;
}

nlohmann::json PlaceCatalogue::withEnglishTag(std::string_view tag) const {
    const auto wanted = caseFolded(tag);
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& tags = entries_[i].englishTags;
        // The whole tag must match, not a part of it; both sides went through caseFolded.
        if (std::find(tags.begin(), tags.end(), wanted) != tags.end()) indices.push_back(i);
    }
    return bestRatedFirst(std::move(indices));
}

nlohmann::json PlaceCatalogue::withTitleContaining(std::string_view text) const {
    const auto wanted = searchFolded(text);
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Both sides must be folded by the same function for the match to hold. Text that folds to
        // nothing is found in every title and so returns the whole catalogue.
        if (entries_[i].foldedTitle.find(wanted) != std::string::npos) indices.push_back(i);
    }
    return bestRatedFirst(std::move(indices));
}

}  // namespace peregra::server
