/*
 * Turns client address text into a counting key and recognises address text, both by letting
 * inet_pton parse it.
 */
#include "core/ClientAddress.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace peregra::server {

std::string clientKey(const std::string& address) {
    in6_addr v6{};
    // Plain IPv4 text fails this parse too, and so is returned unchanged like text that is no
    // address.
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
    std::array<char, INET6_ADDRSTRLEN> text{};
    static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, mapped, sizeof mapped) == 0) {
        inet_ntop(AF_INET, v6.s6_addr + 12, text.data(), text.size());
        return text.data();
    }
    // Clearing the lower eight bytes gives all hosts of one /64 the same key.
    std::memset(v6.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &v6, text.data(), text.size());
    return std::string(text.data()) + "/64";
}

bool isIpAddress(const std::string& text) {
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 || inet_pton(AF_INET, text.c_str(), &v4) == 1;
}

}  // namespace peregra::server
