/*
 * Turns the tags of one map object into what a seed record says about it: catalogue tags, a
 * rating, a kind, an address and short texts. Apart from the count of name: keys in the rating,
 * every lookup goes through get, directly or by way of is and firstOf, so an empty value counts as
 * a missing tag throughout. The functions share only constant tables, so they can be called in any
 * order. The order of the checks matters more than it seems: it sets the order of earned tags and
 * decides which kind wins.
 */
#include "SeedRules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace peregra::geo::seed {

namespace {

// Treats a key with an empty value as absent, so callers that get a result can put it into a text
// without a second check.
std::optional<std::string> get(const OsmTags& tags, const std::string& key) {
    const auto it = tags.find(key);
    if (it == tags.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// The whole value has to equal one of the words: "cafe;bar" matches neither "cafe" nor "bar", and
// a missing key matches nothing.
bool is(const OsmTags& tags, const std::string& key, std::initializer_list<std::string_view> values) {
    const auto value = get(tags, key);
    return value && std::find(values.begin(), values.end(), std::string_view(*value)) != values.end();
}

// The order of the keys is the order of preference, and an empty first key falls through to the
// next one.
std::optional<std::string> firstOf(const OsmTags& tags, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto value = get(tags, key)) return value;
    }
    return std::nullopt;
}

// "ice_cream;italian" → "ice cream and italian".
std::string readableList(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    // The extra ";" closes the last item, so it is trimmed and stored by the same branch as the
    // others.
    for (const char c : value + ";") {
        if (c == ';') {
            while (!item.empty() && item.front() == ' ') item.erase(item.begin());
            while (!item.empty() && item.back() == ' ') item.pop_back();
            // Items that are empty after trimming are dropped, so "a;;b" and "a; ;b" both read "a
            // and b".
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c == '_' ? ' ' : c;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The word goes before the last item only: three items read "a, b and c", two read "a and
        // b".
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string spaced(std::string value) {
    std::replace(value.begin(), value.end(), '_', ' ');
    return value;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held. The seed
// tool walks this list when it writes tags and counts, so the order here is the order in its
// output.
const std::vector<CatalogueTag>& catalogue() {
    static const std::vector<CatalogueTag> tags{
        {"Trending", "популярное"}, {"Sights", "достопримечательности"},
        {"Arts", "искусство"},      {"Food", "еда"},
        {"Museum", "музей"},        {"Coffee", "кофе"},
        {"Drinks", "напитки"},
    };
    return tags;
}

// The checks are independent, so one object can earn several tags: a museum with a historic tag
// gets Sights and then Museum. They run in catalogue order, and duplicate detection in the seed
// tool compares the first tag, so moving a check changes which places are merged.
std::vector<std::string> earnedTags(const OsmTags& tags) {
    // The seed tool reads the name with at() on objects that earned a tag; this check keeps that
    // lookup from throwing.
    if (!get(tags, "name")) return {};
    std::vector<std::string> earned;
    if (is(tags, "tourism", {"attraction", "viewpoint", "zoo"}) || get(tags, "historic") ||
        is(tags, "leisure", {"park", "garden"})) {
        earned.push_back("Sights");
    }
    if (is(tags, "amenity", {"theatre", "arts_centre"}) || is(tags, "tourism", {"gallery", "artwork"})) {
        earned.push_back("Arts");
    }
    if (is(tags, "amenity", {"restaurant"})) earned.push_back("Food");
    if (is(tags, "tourism", {"museum"})) earned.push_back("Museum");
    if (is(tags, "amenity", {"cafe"})) earned.push_back("Coffee");
    if (is(tags, "amenity", {"bar", "pub"}) || is(tags, "bar", {"yes"})) earned.push_back("Drinks");
    return earned;
}

// A museum with wikidata, a website and a phone number gets 6 + 1.5 + 1 + 2 × 0.5 = 9.5.
double ratingOf(const OsmTags& tags) {
    double rating = 6;
    if (get(tags, "wikidata") || get(tags, "wikipedia")) rating += 1.5;
    if (is(tags, "tourism", {"attraction", "museum"}) || get(tags, "historic")) rating += 1;
    // One entry per kind of signal, however many of its keys are set: website and contact:website
    // together still add only 0.5.
    const bool signals[] = {
        get(tags, "opening_hours").has_value(),
        firstOf(tags, {"website", "contact:website", "url"}).has_value(),
        firstOf(tags, {"phone", "contact:phone"}).has_value(),
        get(tags, "addr:street") && get(tags, "addr:housenumber"),
        firstOf(tags, {"cuisine", "description"}).has_value(),
        firstOf(tags, {"heritage", "heritage:operator"}).has_value(),
        get(tags, "wheelchair").has_value(),
        std::count_if(tags.begin(), tags.end(),
                      [](const auto& tag) { return tag.first.starts_with("name:"); }) >= 2,
    };
    rating += 0.5 * static_cast<double>(std::count(std::begin(signals), std::end(signals), true));
    // With every signal present the sum is 6 + 1.5 + 1 + 8 × 0.5 = 12.5, which is cut to 10.
    return std::min(10.0, std::round(rating * 10) / 10);
}

// The first match wins, in the order tourism, historic, amenity, leisure: a restaurant in a
// historic building is described by its historic tag.
std::string kindOf(const OsmTags& tags) {
    static const std::map<std::string, std::string> tourism{
        {"museum", "Museum"},   {"gallery", "Art gallery"}, {"attraction", "Attraction"},
        {"artwork", "Artwork"}, {"viewpoint", "Viewpoint"}, {"zoo", "Zoo"}};
    static const std::map<std::string, std::string> amenity{{"restaurant", "Restaurant"},
                                                            {"cafe", "Café"},
                                                            {"bar", "Bar"},
                                                            {"pub", "Pub"},
                                                            {"theatre", "Theatre"},
                                                            {"arts_centre", "Arts centre"}};
    // A tourism value that is not in the table falls through to the later checks; the count test
    // keeps at() from throwing.
    if (auto value = get(tags, "tourism"); value && tourism.count(*value)) return tourism.at(*value);
    if (auto value = get(tags, "historic"))
        return *value == "yes" ? "Historic place" : "Historic " + spaced(*value);
    if (auto value = get(tags, "amenity"); value && amenity.count(*value)) return amenity.at(*value);
    if (is(tags, "leisure", {"park"})) return "Public park";
    if (is(tags, "leisure", {"garden"})) return "Garden";
    return "Place";
}

std::optional<std::string> addressFromTags(const OsmTags& tags) {
    const auto street = get(tags, "addr:street");
    if (!street) return std::nullopt;
    std::string address = *street;
    if (auto number = get(tags, "addr:housenumber")) address = *number + " " + address;
    const auto postcode = get(tags, "addr:postcode");
    const auto city = get(tags, "addr:city");
    // Adds "98000 Monaco" when both are known, the one that is known otherwise, and no comma when
    // neither is.
    if (postcode || city) {
        address += ", ";
        address += postcode && city ? *postcode + " " + *city : postcode ? *postcode : *city;
    }
    return address;
}

// The caller chooses the street, which may be one found nearby rather than a tag of the object. A
// café with cuisine "ice_cream;italian" and no further facts gives "Café on <street> (cuisine: ice
// cream and italian)."
std::string describe(const OsmTags& tags, const std::optional<std::string>& street) {
    std::string text = kindOf(tags);
    if (street) text += " on " + *street;
    if (auto cuisine = get(tags, "cuisine")) text += " (cuisine: " + readableList(*cuisine) + ")";
    text += ".";
    if (auto artwork = get(tags, "artwork_type")) text += " A " + spaced(*artwork) + ".";
    if (auto built = get(tags, "start_date")) text += " Dating from " + *built + ".";
    const auto name = get(tags, "name");
    // Both sides are optionals, so the sentence is left out only when the two names hold the same
    // text.
    if (auto english = get(tags, "name:en"); english && english != name)
        text += " Known in English as " + *english + ".";
    return text;
}

// Only the listed values of wheelchair and fee add a part; other values add nothing.
std::optional<std::string> limitationsOf(const OsmTags& tags) {
    std::vector<std::string> parts;
    if (auto hours = get(tags, "opening_hours")) parts.push_back("Opening hours: " + *hours);
    if (is(tags, "wheelchair", {"no"})) parts.push_back("No wheelchair access");
    if (is(tags, "wheelchair", {"limited"})) parts.push_back("Limited wheelchair access");
    if (is(tags, "wheelchair", {"yes"})) parts.push_back("Wheelchair accessible");
    if (is(tags, "fee", {"yes"})) parts.push_back("Admission charged");
    if (is(tags, "fee", {"no"})) parts.push_back("Free admission");
    if (parts.empty()) return std::nullopt;
    std::string text = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
    return text;
}

// Takes at most one number, one site and one e-mail address, each from the first key that has a
// value.
std::optional<std::string> contactsOf(const OsmTags& tags) {
    std::vector<std::string> parts;
    if (auto phone = firstOf(tags, {"phone", "contact:phone"})) parts.push_back(*phone);
    if (auto website = firstOf(tags, {"website", "contact:website", "url"})) parts.push_back(*website);
    if (auto email = firstOf(tags, {"email", "contact:email"})) parts.push_back(*email);
    if (parts.empty()) return std::nullopt;
    std::string text = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
    return text;
}

}  // namespace peregra::geo::seed
