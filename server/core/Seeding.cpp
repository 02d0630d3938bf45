/*
 * Fills an empty place storage from a JSON file: the file is read, parsed, decoded and checked in
 * full, and only then are the rows handed to the storage in one call.
 */
#include "core/Seeding.h"

#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "core/Storage.h"
#include "core/StrictJson.h"
#include "model/DBPlace.h"
#include "model/Json.h"

namespace peregra::server {

bool seedPlacesIfEmpty(Storage& storage, const std::filesystem::path& placesFile, std::string& problem) {
    if (storage.placeCount() > 0) return true;
    const auto fail = [&](const std::string& what) {
        problem = "cannot seed the places from " + placesFile.string() + ": " + what;
        return false;
    };
    std::ifstream in(placesFile, std::ios::binary);
    if (!in) return fail("the file cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    auto json = parseStrictJson(text.str(), 64);
    if (!json.ok()) return fail(json.error());
    auto places = decodeArray<DBPlace>(json.value());
    if (!places.ok()) return fail(places.error());
    std::vector<std::pair<std::string, std::string>> rows;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < places.value().size(); ++i) {
        // Messages give the position counted from zero, so [2] is the third record.
        const auto& place = *places.value()[i];
        if (!place.id || !place.coordinates)
            return fail("[" + std::to_string(i) + "] lacks an id or coordinates");
        // insert reports false in `second` when the id is already in the set.
        if (!ids.insert(*place.id).second)
            return fail("[" + std::to_string(i) + "] repeats the id " + *place.id);
        rows.emplace_back(*place.id, place.toJson().dump());
    }
    // An empty array is an error, since the storage would otherwise still hold no places after a
    // reported success.
    if (rows.empty()) return fail("it holds no places");
    storage.seedPlaces(rows);
    return true;
}

}  // namespace peregra::server
