#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peregra::geo::seed {

// The OSM tags of one object.
using OsmTags = std::map<std::string, std::string>;

// One tag of the app's catalogue: the English title and the Russian id that routes carry.
struct CatalogueTag {
    const char* english;
    const char* russian;
};

// The catalogue in its own order: Trending, Sights, Arts, Food, Museum, Coffee, Drinks.
const std::vector<CatalogueTag>& catalogue();

// The catalogue tags an object earns by its own OSM tags, by English title in catalogue order
// (Trending is never earned here; it is chosen over the whole set):
//   Sights  tourism attraction, viewpoint or zoo; any historic; leisure park or garden
//   Arts    amenity theatre or arts_centre; tourism gallery or artwork
//   Food    amenity restaurant
//   Museum  tourism museum
//   Coffee  amenity cafe
//   Drinks  amenity bar or pub; bar=yes
// Empty for an object without a name or without one of these.
std::vector<std::string> earnedTags(const OsmTags& tags);

// Rating 0–10 from signals in the data, one decimal: 6 to start; +1.5 with a wikidata or
// wikipedia tag; +1 when it is a tourism attraction, a museum or historic; +0.5 for each of
// opening hours, a website, a phone number, a street address with house number, a cuisine or
// description, a heritage listing, a known wheelchair access, and names in two or more other
// languages; at most 10.
double ratingOf(const OsmTags& tags);

// "Restaurant", "Museum", "Historic castle", … : what the object is, in a few words.
std::string kindOf(const OsmTags& tags);

// The street address from addr:*: "12 Avenue de la Costa, 98000 Monaco"; nothing without
// addr:street.
std::optional<std::string> addressFromTags(const OsmTags& tags);

// A short description of our own from the facts in the data: what it is, on which street, its
// cuisine, artwork type, date and English name.
std::string describe(const OsmTags& tags, const std::optional<std::string>& street);

// Opening hours, wheelchair access and admission, joined with "; "; nothing when the data says
// none of them.
std::optional<std::string> limitationsOf(const OsmTags& tags);

// Phone, website and e-mail, joined with "; "; nothing when the data has none.
std::optional<std::string> contactsOf(const OsmTags& tags);

}  // namespace peregra::geo::seed
