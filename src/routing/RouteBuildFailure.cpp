#include "routing/RouteBuildFailure.h"

namespace peregra::routeBuildFailure {

namespace {

// Another side's words may be long or hold line breaks; the alert shows the first few lines'
// worth, and the diagnostic line must stay one line. Cut at a character boundary of the UTF-8
// text.
std::string shortened(const std::string& text) {
    constexpr std::size_t limit = 300;
    std::string shown = text;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    if (shown.size() <= limit) return shown;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0U) == 0x80U) --end;
    return shown.substr(0, end) + "…";
}

std::string withDetail(const std::string& sentence, const std::string& detail) {
    if (detail.empty()) return sentence + ".";
    return sentence + " (" + shortened(detail) + ").";
}

}  // namespace

std::string ofRouteServer(const CallOutcome<PlaceResponses>& outcome) {
    if (outcome.status == CallStatus::encodingFailed) return "Cannot build the route";
    if (outcome.answeredStatus == 0) {
        return withDetail("The route server could not be reached", outcome.description);
    }
    if (outcome.serverText && !outcome.serverText->empty()) {
        return "The route server refused the route: " + shortened(*outcome.serverText);
    }
    if (outcome.answeredStatus < 200 || outcome.answeredStatus > 299) {
        return "The route server refused the route: HTTP " + std::to_string(outcome.answeredStatus);
    }
    return withDetail("The route server's answer could not be read",
                      outcome.status == CallStatus::failed ? "it is not JSON" : outcome.description);
}

std::string unresolvedStop(bool tag) {
    return tag ? "The route server chose no place for a tag stop." : "A stop of the route has no position.";
}

std::string directionsUnreachable(const std::string& detail) {
    return withDetail("The directions service could not be reached", detail);
}

std::string directionsRefused(const std::string& reason) {
    return "The directions service refused the request: " + shortened(reason);
}

std::string directionsUnreadable(const std::string& detail) {
    return withDetail("The directions service's answer could not be read", detail);
}

std::string noWalkingPath() { return "No walking path was found between the stops."; }

}  // namespace peregra::routeBuildFailure
