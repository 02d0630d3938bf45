#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/foundation/JsonReader.h"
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
    // Visible characters, blanks and tabs only (RFC 9110 field values): a line break or a NUL
    // would end the header early and let text become a header of its own, and other control
    // characters are read differently by different servers and proxies.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

// The body of one request, readable once. Qt's HTTP stack sends a request again when the
// connection drops before an answer (and it cannot tell whether the server acted on it); it
// first rewinds the body, so a body that refuses to rewind turns that second send into a failed
// transfer. Every request goes with one, an empty one for a GET, so no call reaches the server
// twice.
class SingleUseBody : public QIODevice {
public:
    explicit SingleUseBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 size() const override { return data_.size(); }
    qint64 bytesAvailable() const override { return data_.size() - offset_ + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min(max, data_.size() - offset_);
        std::memcpy(out, data_.constData() + offset_, static_cast<std::size_t>(n));
        offset_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 offset_ = 0;
};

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
        case QNetworkReply::ContentReSendError:  // the stack wanted to send the request again
            return "the server closed the connection";
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return "the server redirected the request elsewhere";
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
        QNetworkAccessManager& qnam = ensureManager();
        QNetworkReply* reply = nullptr;
        if (method == "HEAD" && request.body.empty()) {
            reply = qnam.head(qRequest);
        } else {
            // Streamed, not copied into a rewindable buffer first, so the body stays single-use.
            qRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            qRequest.setHeader(QNetworkRequest::ContentLengthHeader,
                               QVariant::fromValue(static_cast<qint64>(request.body.size())));
            auto* body = new SingleUseBody(QByteArray::fromStdString(request.body), &qnam);
            reply = qnam.sendCustomRequest(qRequest, method, body);
            body->setParent(reply);
        }

        // The reply is a child of the manager until it finishes; then it is handed back and
        // deleted once the event loop regains control. `stop` aborts it with the reason the
        // caller is told; the abort's own error then says nothing more.
        auto stopped = std::make_shared<std::optional<std::string>>();
        const auto stop = [reply, stopped](std::string reason) {
            if (*stopped || reply->isFinished()) return;
            *stopped = std::move(reason);
            reply->abort();
        };
        const auto limit = static_cast<qint64>(std::min<std::size_t>(
            request.maxBodyBytes, static_cast<std::size_t>(std::numeric_limits<qint64>::max())));
        const std::string tooLarge = "the answer is larger than " + std::to_string(limit) + " bytes";
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [stop, limit, tooLarge](qint64 received, qint64 total) {
                             if (received > limit || total > limit) stop(tooLarge);
                         });
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [stop] { stop("the request timed out"); });
        deadline->start(request.deadline);

        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [reply, stopped, limit, tooLarge, completion = std::move(completion)] {
                HttpResponse response = responseOf(*reply);
                // The last piece may have come with the end, after the progress check had its say.
                if (!*stopped && static_cast<qint64>(response.body.size()) > limit) *stopped = tooLarge;
                if (*stopped) {
                    response.body.clear();
                    response.transportError = **stopped;
                }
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
