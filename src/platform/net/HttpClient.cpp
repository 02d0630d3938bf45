#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Module.h"
#include "platform/net/NetLog.h"
#include "platform/net/NetworkModule.h"

namespace peregra::platform::net {

namespace {

using foundation::dispatchMain;
using foundation::Result;

bool isToken(const std::string& text) {
    // RFC 9110 token characters: what a method or a header name may be made of.
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) != 0 || extra.find(c) != std::string_view::npos;
    });
}

bool isHeaderValue(const std::string& text) {
    // Visible characters, blanks and tabs only (RFC 9110 field values): a line break or a NUL
    // would end the header early and let text become a header of its own, and other control
    // characters are read differently by different servers and proxies.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

// Why the request cannot be sent, or nothing when it can.
std::optional<std::string> rejectionOf(const HttpRequest& request, const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return "the address is not a valid URL";
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return "only http and https addresses are sent";
    }
    // Qt resolves "." and ".." segments before sending, which would send the request to
    // another address than the one written; such an address is refused instead.
    const QString path = url.path(QUrl::FullyEncoded);
    for (const auto& segment : QStringView(path).split(u'/')) {
        if (segment == u"." || segment == u"..") return "the address has a dot segment";
    }
    if (!isToken(request.method)) return "the method is not a valid HTTP method";
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isHeaderValue(value)) return "a header is not valid HTTP";
    }
    if (request.timeout.count() <= 0 || request.timeout.count() > std::numeric_limits<int>::max()) {
        return "the time-out is out of range";
    }
    if (request.deadline.count() <= 0 || request.deadline.count() > std::numeric_limits<int>::max()) {
        return "the deadline is out of range";
    }
    return std::nullopt;
}

// The address as a debug line shows it: without user information, query or fragment, which may
// hold a password or a key.
std::string shownAddress(const QUrl& url) {
    if (!url.isValid()) return "an invalid address";
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

// How an exchange ended, as its debug line says.
std::string outcomeOf(const HttpResponse& response) {
    std::string outcome;
    if (response.received) outcome = "HTTP status " + std::to_string(response.statusCode);
    if (response.transportError) outcome += (outcome.empty() ? "" : ", ") + *response.transportError;
    return outcome;
}

// One debug line per exchange: what was asked, how it ended and how long it took.
void writeExchangeLine(const std::string& method, const std::string& address, const std::string& outcome,
                       qint64 milliseconds) {
    foundation::diagnostic(lcNet(), QtDebugMsg,
                           method + " " + address + ": " + outcome + " (" + std::to_string(milliseconds) + " ms)");
}

// The network module's transport, loaded at the first request; nothing when it cannot be loaded.
NetworkTransport* transport() {
    static NetworkTransport* const loaded = foundation::moduleObject<NetworkTransport>(
        "libperegra_network.so", PEREGRA_NETWORK_MODULE, "peregraNetworkTransport");
    return loaded;
}

}  // namespace

struct HttpClient::Private {
    void start(HttpRequest request, std::function<void(const HttpResponse&)> completion) {
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.url), QUrl::StrictMode);
        std::optional<std::string> rejection = rejectionOf(request, url);
        NetworkTransport* network = rejection ? nullptr : transport();
        if (!rejection && network == nullptr) rejection = "the network module cannot be loaded";
        // Formatted only when the debug line is on: every request passes here.
        std::optional<std::string> address;
        if (lcNet().isDebugEnabled()) address = shownAddress(url);
        if (rejection) {
            if (address) writeExchangeLine(request.method, *address, "not sent: " + *rejection, 0);
            HttpResponse response;
            response.transportError = std::move(*rejection);
            dispatchMain([completion = std::move(completion), response] { completion(response); });
            return;
        }
        QElapsedTimer clock;
        clock.start();
        network->start(request, [completion = std::move(completion), method = request.method,
                                 address = std::move(address), clock](HttpResponse response) {
            if (address) writeExchangeLine(method, *address, outcomeOf(response), clock.elapsed());
            dispatchMain([completion, response = std::move(response)] { completion(response); });
        });
    }
};

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : d_(std::make_unique<Private>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest request, std::function<void(const HttpResponse&)> completion) {
    // The manager belongs to the main thread; a request from elsewhere starts there.
    Private* d = d_.get();
    dispatchMain([d, request = std::move(request), completion = std::move(completion)]() mutable {
        d->start(std::move(request), std::move(completion));
    });
}

namespace {

std::string statusSuffix(int statusCode) { return " (HTTP status " + std::to_string(statusCode) + ")"; }

std::string tooDeepFailure(int statusCode) {
    return "the answer is JSON nested too deeply" + statusSuffix(statusCode);
}

}  // namespace

std::string notJsonFailure(int statusCode) { return "the answer is not JSON" + statusSuffix(statusCode); }

void HttpClient::sendForJson(HttpRequest request,
                             std::function<void(foundation::Result<JsonAnswer>)> completion) {
    send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        if (response.transportError) {
            completion(Result<JsonAnswer>::failure(*response.transportError));
            return;
        }
        auto value = foundation::parseJsonText(response.body);
        if (!value.ok()) {
            completion(Result<JsonAnswer>::failure(foundation::jsonNestingWithin(response.body)
                                                       ? notJsonFailure(response.statusCode)
                                                       : tooDeepFailure(response.statusCode)));
            return;
        }
        JsonAnswer answer;
        answer.statusCode = response.statusCode;
        answer.mimeType = response.mimeType;
        answer.body = response.body;
        answer.value = std::move(value).value();
        completion(Result<JsonAnswer>(std::move(answer)));
    });
}

void HttpClient::sendForJsonText(HttpRequest request,
                                 std::function<void(foundation::Result<JsonText>)> completion) {
    send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        if (response.transportError) {
            completion(Result<JsonText>::failure(*response.transportError));
            return;
        }
        // The same one allocation-free pass that sendForJson's failure takes, so a reader that
        // recurses per level never meets a deeper text.
        if (!foundation::jsonNestingWithin(response.body)) {
            completion(Result<JsonText>::failure(tooDeepFailure(response.statusCode)));
            return;
        }
        completion(Result<JsonText>(JsonText{response.statusCode, response.mimeType, response.body}));
    });
}

}  // namespace peregra::platform::net
