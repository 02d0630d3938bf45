// The city's places: page by page, by tag and by title.
#include <httplib.h>

#include "core/Answers.h"
#include "core/PlaceCatalogue.h"
#include "core/Router.h"
#include "core/ServerContext.h"

namespace peregra::server {

namespace {

// The paging route's error text spells this limit out as 100, so the two change together.
constexpr long long maxPageSize = 100;

}  // namespace

void addPlaceRoutes(Router& router, ServerContext& context) {
    // A path such as api/places/tag/park also has the shape of the two-number pattern added last,
    // where the word tag would stand in the place of COUNT.
    router.add("GET", "api/places/tag/{}", [&context](auto&, auto& response, const PathValues& values) {
        answerJson(response, 200, context.catalogue->withEnglishTag(values[0]));
    });
    router.add("GET", "api/places/title/{}", [&context](auto&, auto& response, const PathValues& values) {
        answerJson(response, 200, context.catalogue->withTitleContaining(values[0]));
    });
    router.add("GET", "api/places/{}/{}", [&context](auto&, auto& response, const PathValues& values) {
        const auto count = pathNumber(values[0], 1, maxPageSize);
        // Both numbers are read before either is judged, so one answer covers a bad COUNT and a
        // bad POSITION. The lower bound of 1 keeps the casts to an unsigned type below from
        // wrapping.
        const auto position = pathNumber(values[1], 1, 1'000'000'000);
        if (!count || !position) {
            answerError(response, 400,
                        "A page is /api/places/COUNT/POSITION with COUNT 1 to 100 and POSITION from 1.");
            return;
        }
        answerJson(
            response, 200,
            context.catalogue->page(static_cast<std::size_t>(*count), static_cast<std::size_t>(*position)));
    });
}

}  // namespace peregra::server
