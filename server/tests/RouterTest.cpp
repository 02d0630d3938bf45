/*
 * Runs Router::splitPath over a table of request targets, each paired with whether it must be
 * accepted and which segments it must yield. The path is split before decoding, so %2F becomes a
 * slash inside one segment.
 */
#include <gtest/gtest.h>

#include "core/Router.h"

using peregra::server::Router;

namespace {

TEST(Router, SplitsTheRawPathAndDecodesEachSegmentAlone) {
    struct Case {
        const char* target;
        bool ok;
        std::vector<std::string> segments;
    };
    // Among the refused escapes, %G1 is not hexadecimal, %4 is cut short, %C0%AF is an overlong
    // UTF-8 form, %ED%A0%80 encodes a surrogate and %0A is a line feed.
    const std::vector<Case> cases = {
        {"//api/route/40/7", true, {"api", "route", "40", "7"}},
        {"/maps/dir/?api=1&origin=1,2", true, {"maps", "dir"}},
        {"/api/places/title/a%2Fb%20c", true, {"api", "places", "title", "a/b c"}},
        {"/api/places/title/%D0%9C%D0%BE", true, {"api", "places", "title", "Мо"}},
        {"/api/places/title/", true, {"api", "places", "title"}},
        {"/", true, {}},
        {"/api/places/title/%G1", false, {}},
        {"/api/places/title/%4", false, {}},
        {"/api/places/title/%C0%AF", false, {}},
        {"/api/places/title/%ED%A0%80", false, {}},
        {"/api/places/title/a%0Ab", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> segments;
        EXPECT_EQ(Router::splitPath(c.target, segments), c.ok);
        // After a refusal the content of segments is left unchecked.
        if (c.ok) {
            EXPECT_EQ(segments, c.segments);
        }
    }
}

}  // namespace
