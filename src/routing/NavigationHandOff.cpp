/*
 * Turns a list of stops into a walking link, checks it and passes it to the opener held in the
 * services. Both entry points get their link through linkOf and open it through openWithSystem, so
 * the same address check applies to each. They part only when the opener fails: openNavigation
 * just returns false, while handOffNavigation logs the failure and offers the link in an alert.
 */
#include "routing/NavigationHandOff.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include "platform/foundation/Diagnostic.h"
#include "platform/net/Loopback.h"
#include "platform/ui/AlertController.h"
#include "routing/RoutingLog.h"
#include "shell/AppServices.h"

namespace peregra {

namespace ui = platform::ui;

std::optional<std::string> navigationLinkToOpen(const Stops& stops, const std::string& baseURL) {
    auto link = navigationLink(stops, baseURL);
    if (!link) return std::nullopt;
    // Strict parsing makes a malformed link invalid instead of quietly correcting it, so the
    // address checked here is the one in the string that gets returned.
    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    const bool secure = url.scheme() == "https";
    const bool loopback = url.scheme() == "http" && platform::net::isLoopbackHost(url.host());
    // The host test is separate because a URL can parse as valid and still name no host.
    if (!url.isValid() || url.host().isEmpty() || !(secure || loopback)) return std::nullopt;
    return link;
}

namespace {

// The link as the alert shows it: an alert wraps text only where a line may break, and a link's
// query has no such place, so it would be cut. A zero-width space after each "&" and "," and
// before each "%" lets it wrap there.
std::string breakable(const std::string& link) {
    // Going byte by byte is fine for UTF-8, since these three ASCII characters never occur inside
    // a longer sequence. In "1,2%7C3" a break goes after the comma and before the percent sign,
    // which keeps "%7C" whole.
    static const std::string zeroWidthSpace = "\u200B";
    std::string shown;
    for (const char c : link) {
        if (c == '%') shown += zeroWidthSpace;
        shown.push_back(c);
        if (c == '&' || c == ',') shown += zeroWidthSpace;
    }
    return shown;
}

bool openWithSystem(const AppServices& services, const std::string& link) {
    // An unset opener counts as a failed opening, not as an error of its own.
    return services.openLink && services.openLink(link);
}

std::optional<std::string> linkOf(const AppServices& services, const Stops& stops) {
    return navigationLinkToOpen(stops, services.settings.navigationLinkBaseURL);
}

}  // namespace

bool openNavigation(const AppServices& services, const Stops& stops) {
    const auto link = linkOf(services, stops);
    return link && openWithSystem(services, *link);
}

void handOffNavigation(ui::ViewController& presenter, const AppServices& services, const Stops& stops) {
    const auto link = linkOf(services, stops);
    // Stops that give no acceptable link end here silently; the alert is only for a link that
    // exists but did not open.
    if (!link || openWithSystem(services, *link)) return;
    platform::foundation::diagnostic(lcRouting(), QtWarningMsg,
                                     "Error: the system could not open the navigation link");
    auto* alert = ui::AlertController::make(
        QCoreApplication::translate("peregra::handOffNavigation", "Cannot open the navigation link")
            .toStdString(),
        QCoreApplication::translate("peregra::handOffNavigation", "No app could open it:\n%1")
            .arg(QString::fromStdString(breakable(*link)))
            .toStdString(),
        ui::AlertController::Style::alert);
    // The action keeps its own copy of the link because it runs after this function has returned.
    // It copies the plain link, as the invisible spaces of the displayed text would spoil a pasted
    // address.
    alert->addAction({QCoreApplication::translate("peregra::handOffNavigation", "Copy link").toStdString(),
                      ui::AlertAction::Style::defaultStyle, [copied = *link](const ui::AlertAction&) {
                          if (QClipboard* clipboard = QGuiApplication::clipboard())
                              clipboard->setText(QString::fromStdString(copied));
                      }});
    alert->addAction({QCoreApplication::translate("peregra::handOffNavigation", "Ok").toStdString(),
                      ui::AlertAction::Style::cancel,
                      {}});
    presenter.present(alert, true);
}

}  // namespace peregra
