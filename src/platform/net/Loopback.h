#pragma once

#include <QString>

namespace peregra::platform::net {

// Whether `host` (as a URL's host part gives it: an IPv6 address without its brackets) names
// this machine's loopback: "localhost", an address in 127.0.0.0/8, ::1, or an IPv4 loopback
// address mapped into IPv6.
bool isLoopbackHost(const QString& host);

}  // namespace peregra::platform::net
