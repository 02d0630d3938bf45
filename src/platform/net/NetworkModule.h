#pragma once

#include <functional>

#include "platform/net/HttpExchange.h"

namespace peregra::platform::net {

// What the network module (libperegra_network.so, the only code linking Qt Network and the
// libraries it pulls in) does for HttpClient: one exchange on Qt's network stack. The client
// checks the request before handing it over; the module keeps no state of the client's.
class NetworkTransport {
public:
    virtual ~NetworkTransport() = default;
    // Sends `request` (already checked) and calls `finished` once, on the main thread from its
    // event loop, never inside this call. Called on the main thread only.
    virtual void start(const HttpRequest& request, std::function<void(HttpResponse)> finished) = 0;
};

}  // namespace peregra::platform::net

// The module's one entry: its transport, made at the first call and kept for the process.
extern "C" peregra::platform::net::NetworkTransport* peregraNetworkTransport();
