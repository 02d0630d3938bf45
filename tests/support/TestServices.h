#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/keychain/Keychain.h"
#include "platform/mapview/MapLayer.h"
#include "platform/net/HttpClient.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "store/CoreDataManager.h"

namespace peregra::test {

// Points `settings` at the route server `baseURL`, its text and its parsed address alike.
inline void setRouteServer(AppSettings& settings, const std::string& baseURL) {
    settings.routeServerBaseURL = baseURL;
    settings.routeServer = QUrl(QString::fromStdString(baseURL), QUrl::StrictMode);
}

// The services of one test's screens: `settings` (the route server's address parsed from its
// text, as reading a settings file does, unless the test set it) over the process's HTTP client,
// credential store and local store, with `baseMap` under every map and `openLink` taking the
// navigation links (none: nothing opens them). The screens take it as const; the test that made
// it may still point it elsewhere (a route server that stops), as a deployment never does.
inline std::shared_ptr<AppServices> makeServices(
    AppSettings settings, std::shared_ptr<platform::mapview::MapLayer> baseMap = nullptr,
    std::function<bool(const std::string&)> openLink = {}) {
    if (settings.routeServer.isEmpty() && !settings.routeServerBaseURL.empty()) {
        setRouteServer(settings, settings.routeServerBaseURL);
    }
    return std::make_shared<AppServices>(AppServices{
        std::move(settings), platform::net::HttpClient::shared(), platform::keychain::Keychain::shared(),
        CoreDataManager::shared(), std::move(baseMap), std::move(openLink)});
}

}  // namespace peregra::test
