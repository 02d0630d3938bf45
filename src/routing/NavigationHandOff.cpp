#include "routing/NavigationHandOff.h"

#include <QUrl>

#include "platform/net/Loopback.h"
#include "platform/ui/Application.h"
#include "shell/AppSettings.h"

namespace peregra {

bool openNavigation(const Stops& stops) {
    const auto link = navigationLink(stops, AppSettings::current().navigationLinkBaseURL);
    if (!link) return false;
    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    const bool secure = url.scheme() == "https";
    const bool loopback = url.scheme() == "http" && platform::net::isLoopbackHost(url.host());
    if (!url.isValid() || url.host().isEmpty() || !(secure || loopback)) return false;
    platform::ui::Application* application = platform::ui::Application::shared();
    return application != nullptr && application->openURL(*link);
}

}  // namespace peregra
