#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/foundation/MainQueue.h"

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
    // A line break or a NUL would end the header early and let text become a header of its own.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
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
    return std::nullopt;
}

// The address to hand to Qt so that the path reaches the server as written. Qt 6.4 drops one
// slash of a leading run of slashes ("//api" goes out as "/api"); a leading "/." segment, which
// every client resolves away, keeps the run whole whether or not Qt has that fault.
QUrl wireAddress(QUrl url) {
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String("//"))) url.setPath(QLatin1String("/.") + path, QUrl::TolerantMode);
    return url;
}

// An error that Qt reports for an HTTP status answer; the answer itself arrived.
bool isStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ContentReSendError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            return true;
        default:
            return false;
    }
}

// A description built from the error's kind only: Qt's own error texts may quote the address.
std::string describe(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:  // the transfer time-out aborts the reply
        case QNetworkReply::TimeoutError:
            return "the request timed out";
        case QNetworkReply::ConnectionRefusedError:
            return "the connection was refused";
        case QNetworkReply::RemoteHostClosedError:
            return "the server closed the connection";
        case QNetworkReply::HostNotFoundError:
            return "the host was not found";
        default:
            break;
    }
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return std::string("the transfer failed (") + (key != nullptr ? key : "unknown error") + ")";
}

std::string mimeTypeOf(const QNetworkReply& reply) {
    QByteArray type = reply.rawHeader("Content-Type");
    const auto semicolon = type.indexOf(';');
    if (semicolon >= 0) type.truncate(semicolon);
    return type.trimmed().toLower().toStdString();
}

HttpResponse responseOf(QNetworkReply& reply) {
    HttpResponse response;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        response.received = true;
        response.statusCode = status.toInt();
        response.mimeType = mimeTypeOf(reply);
        response.body = reply.readAll().toStdString();
    }
    const auto error = reply.error();
    if (error != QNetworkReply::NoError && !(response.received && isStatusError(error))) {
        response.transportError = describe(error);
    } else if (!response.received) {
        response.transportError = "no HTTP response arrived";
    }
    return response;
}

}  // namespace

struct HttpClient::Private {
    // Owned by the Qt application, so it goes before the application does; made anew if a
    // later application object asks for it.
    QPointer<QNetworkAccessManager> manager;

    QNetworkAccessManager& ensureManager() {
        if (manager.isNull()) {
            manager = new QNetworkAccessManager(QCoreApplication::instance());
            manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        }
        return *manager;
    }

    void start(HttpRequest request, std::function<void(const HttpResponse&)> completion) {
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.url), QUrl::StrictMode);
        if (auto rejection = rejectionOf(request, url)) {
            HttpResponse response;
            response.transportError = std::move(*rejection);
            dispatchMain([completion = std::move(completion), response] { completion(response); });
            return;
        }

        QNetworkRequest qRequest(wireAddress(url));
        qRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
        // HTTP/2 writes every header name in lower case; HTTP/1.1 keeps them as given.
        qRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const auto& [name, value] : request.headers) {
            qRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        const QByteArray method = QByteArray::fromStdString(request.method);
        const QByteArray body = QByteArray::fromStdString(request.body);
        QNetworkAccessManager& qnam = ensureManager();
        QNetworkReply* reply = nullptr;
        if (method == "GET" && body.isEmpty()) {
            reply = qnam.get(qRequest);
        } else if (method == "POST") {
            reply = qnam.post(qRequest, body);
        } else if (method == "PUT") {
            reply = qnam.put(qRequest, body);
        } else if (method == "HEAD" && body.isEmpty()) {
            reply = qnam.head(qRequest);
        } else if (method == "DELETE" && body.isEmpty()) {
            reply = qnam.deleteResource(qRequest);
        } else {
            reply = qnam.sendCustomRequest(qRequest, method, body);
        }

        // The reply is a child of the manager until it finishes; then it is handed back and
        // deleted once the event loop regains control.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
            HttpResponse response = responseOf(*reply);
            reply->deleteLater();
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

void HttpClient::sendForJson(HttpRequest request,
                             std::function<void(foundation::Result<JsonAnswer>)> completion) {
    send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        if (response.transportError) {
            completion(Result<JsonAnswer>::failure(*response.transportError));
            return;
        }
        nlohmann::json value = nlohmann::json::parse(response.body, nullptr, false);
        if (value.is_discarded()) {
            completion(Result<JsonAnswer>::failure("the answer is not JSON (HTTP status " +
                                                   std::to_string(response.statusCode) + ")"));
            return;
        }
        JsonAnswer answer;
        answer.statusCode = response.statusCode;
        answer.mimeType = response.mimeType;
        answer.body = response.body;
        answer.value = std::move(value);
        completion(Result<JsonAnswer>(std::move(answer)));
    });
}

}  // namespace peregra::platform::net
