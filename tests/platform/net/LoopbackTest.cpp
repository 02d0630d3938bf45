// Which hosts count as this machine's loopback, as URLs give them.
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/net/Loopback.h"

namespace peregra::platform::net {
namespace {

TEST(LoopbackTest, OnlyTheLoopbackNamesAndAddressesCount) {
    struct Case {
        const char* address;
        bool loopback;
    } const cases[] = {
        {"http://localhost:8080/", true},
        {"http://LocalHost/", true},
        {"http://127.0.0.1/", true},
        {"http://127.255.3.4/", true},
        {"http://[::1]:8080/", true},
        {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        {"http://[::2]/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://example.com/", false},
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.address));
        ASSERT_TRUE(url.isValid()) << c.address;
        EXPECT_EQ(isLoopbackHost(url.host()), c.loopback) << c.address;
    }
    EXPECT_FALSE(isLoopbackHost(QString()));
}

}  // namespace
}  // namespace peregra::platform::net
