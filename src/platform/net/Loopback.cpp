/*
 * Decides from the host's text alone, without a name lookup, whether it means this machine, trying
 * the name first, then an IPv4 literal, then an IPv6 one.
 */
#include "platform/net/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QByteArray>

namespace peregra::platform::net {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace peregra::platform::net
