#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/MemoryLoginThrottle.h"

namespace peregra::geo {
class WalkingGraph;
}

namespace peregra::server {

class PlaceCatalogue;
class SharedDistances;
class Router;
class Storage;

// Seconds since the epoch; tests move it to expire tokens.
using Clock = std::function<std::int64_t()>;
std::int64_t systemSeconds();

// Lifetime of a bearer token.
inline constexpr std::int64_t tokenLifetimeSeconds = 7200;
// The largest request body taken; a larger one is answered 413 unread.
inline constexpr std::size_t maxBodyBytes = 1024 * 1024;

// What every call's handler works with.
struct ServerContext {
    std::shared_ptr<Storage> storage;
    std::shared_ptr<const PlaceCatalogue> catalogue;
    std::shared_ptr<const geo::WalkingGraph> graph;
    // Walking distances among the catalogue's places, kept across route orderings; made from the
    // catalogue when the walking routes are added.
    std::shared_ptr<SharedDistances> distances;
    // The key the directions stand-in accepts; empty refuses every directions request.
    std::string directionsKey;
    Clock clock = systemSeconds;
    std::shared_ptr<LoginThrottle> throttle = std::make_shared<MemoryLoginThrottle>();
};

// The calls, each group adding its routes.
void addAccountRoutes(Router& router, ServerContext& context);
void addPlaceRoutes(Router& router, ServerContext& context);
// GET /health: 200 when the database answers and the walking graph is loaded, else 503.
void addHealthRoute(Router& router, ServerContext& context);
// Route ordering and the directions and navigation-link stand-ins, which walk the city's graph.
void addWalkingRoutes(Router& router, ServerContext& context);

}  // namespace peregra::server
