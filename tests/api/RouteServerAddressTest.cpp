// A text put into one path segment of a route server address.
#include <gtest/gtest.h>

#include <string>

#include "api/RouteServerAddress.h"

namespace peregra {
namespace {

TEST(RouteServerAddressTest, ASegmentKeepsOnlyUnreservedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"/", "%2F"},
        {"?", "%3F"},
        {"#", "%23"},
        {"%", "%25"},
        {" ", "%20"},
        {"..", ".."},
        {"a-b.c_d~e09XYZ", "a-b.c_d~e09XYZ"},
        {"Кафе", "%D0%9A%D0%B0%D1%84%D0%B5"},
        // Bytes that are not UTF-8 are encoded as they are, not replaced.
        {"\xff\xfe", "%FF%FE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentEncodedSegment(c.text), c.encoded);
    }
}

}  // namespace
}  // namespace peregra
