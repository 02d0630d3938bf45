#pragma once

#include <optional>
#include <string>

#include "routing/RouteComputation.h"

namespace peregra::platform::ui {
class ViewController;
}

namespace peregra {

struct AppServices;

// The navigation link under `baseURL` that starts walking guidance along `stops`, when it may be
// handed to the system: https, or plain http to a loopback host. Nothing for fewer than two
// stops, a stop without coordinates, or any other link.
std::optional<std::string> navigationLinkToOpen(const Stops& stops, const std::string& baseURL);

// Opens, with the opener of `services`, the navigation link of `stops` under the settings'
// navigation link address (as navigationLinkToOpen gives it). Returns whether a link was handed on.
bool openNavigation(const AppServices& services, const Stops& stops);

// As openNavigation; when the system cannot open the link (no browser is set up), `presenter`
// shows the alert "Cannot open the navigation link" holding the link (with zero-width spaces
// where its lines may break), with "Copy link", which puts the link itself on the clipboard, and
// "Ok".
void handOffNavigation(platform::ui::ViewController& presenter, const AppServices& services,
                       const Stops& stops);

}  // namespace peregra
