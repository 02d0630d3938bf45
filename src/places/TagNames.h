#pragma once

#include <optional>
#include <string>

namespace peregra {
struct PlaceRoute;
}

namespace peregra::tagNames {

// How the browsing screens name the tag categories. The data gives each tag an English title
// and a Russian name (the catalogue's id, a place's `tags` beside its `englishTags`); what is
// stored and sent stays as it is, and only what is shown follows the language of the screens:
// the Russian names while the screens' texts are Russian, the English titles otherwise. The
// catalogue's descriptions have no Russian form in the data and are translated like any text.

// Whether the tag names shown are the Russian ones: the catalogue in use says so.
bool shownInRussian();

// A tag's name as shown: the Russian name (first letter in upper case) where the Russian names
// are shown and the data gives one, else the English title, else the empty text.
std::string title(const std::optional<std::string>& english, const std::optional<std::string>& russian);

// A place's tags as shown, each name as `title` gives it, joined with ";" as they came:
// `russian` where the Russian names are shown and it names as many tags as `english`, else
// `english`.
std::string list(const std::string& english, const std::optional<std::string>& russian);

// A tag category's description in the language of the screens.
std::optional<std::string> description(const std::optional<std::string>& text);

// A stop's title and description as shown: for a tag stop its tag's name and description as
// above, for any other stop its own.
std::optional<std::string> stopTitle(const PlaceRoute& stop);
std::optional<std::string> stopDescription(const PlaceRoute& stop);

}  // namespace peregra::tagNames
