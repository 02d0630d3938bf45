#pragma once

#include <string>

#include "api/CallOutcome.h"
#include "api/RouteServerCalls.h"

namespace peregra {

// What the route error alert says under its title when a build fails: which step failed, in
// plain words, with what the failing side said where it said something. Every text here may be
// shown on screen and written to diagnostic output; none holds an address or a key.
namespace routeBuildFailure {

// The route server's call did not give a route: it could not be reached, it refused the route
// (its own words, else its HTTP status), or its answer could not be read.
std::string ofRouteServer(const CallOutcome<PlaceResponses>& outcome);
// After the route server's answer a stop has no position to walk to: a tag stop it chose no
// place for (`tag`), or a stop without coordinates.
std::string unresolvedStop(bool tag);

std::string directionsUnreachable(const std::string& detail);
// `reason`: the service's status ("REQUEST_DENIED"), else its HTTP status.
std::string directionsRefused(const std::string& reason);
std::string directionsUnreadable(const std::string& detail);
// The directions service found no walking path through the stops.
std::string noWalkingPath();

// A failure above, or a text of another step, as the alert shows it: in the language of the
// screens, what the failing side said kept as it came (translated where it is a text of ours).
std::string shown(const std::string& message);

}  // namespace routeBuildFailure
}  // namespace peregra
