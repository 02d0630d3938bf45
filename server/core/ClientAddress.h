#pragma once

#include <string>

namespace peregra::server {

// The key a client's address is counted under: an IPv4 address as it is (also when written as
// an IPv4-mapped IPv6 address), an IPv6 address by its /64 network, which one subscriber
// usually holds whole. Text that is no address is its own key.
std::string clientKey(const std::string& address);

// Whether `text` is an IPv4 or IPv6 address.
bool isIpAddress(const std::string& text);

}  // namespace peregra::server
