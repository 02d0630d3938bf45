// The network module: HttpClient's exchanges on QNetworkAccessManager. Built as a shared module
// of its own so that Qt Network and what it pulls in (Kerberos, the proxy library, ...) are
// loaded only when the first request goes out.
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/NetworkModule.h"

namespace peregra::platform::net {

namespace {

// The most a cache directory holds (the map's raster tiles).
constexpr qint64 diskCacheBytes = 200LL * 1024 * 1024;

// The body of one request, readable once. Qt's HTTP stack sends a request again when the
// connection drops before an answer (and it cannot tell whether the server acted on it); it
// first rewinds the body, so a body that refuses to rewind turns that second send into a failed
// transfer. Every request goes with one, an empty one for a GET, so no call reaches the server
// twice; only a HEAD and a GET through a cache (which Qt serves only for its plain GET) go without.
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
// Kept in English; the screens that show one translate it (context "peregra::platform::net").
std::string describe(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:  // the transfer time-out aborts the reply
        case QNetworkReply::TimeoutError:
            return QT_TRANSLATE_NOOP("peregra::platform::net", "the request timed out");
        case QNetworkReply::ConnectionRefusedError:
            return QT_TRANSLATE_NOOP("peregra::platform::net", "the connection was refused");
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ContentReSendError:  // the stack wanted to send the request again
            return QT_TRANSLATE_NOOP("peregra::platform::net", "the server closed the connection");
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return QT_TRANSLATE_NOOP("peregra::platform::net", "the server redirected the request elsewhere");
        case QNetworkReply::HostNotFoundError:
            return QT_TRANSLATE_NOOP("peregra::platform::net", "the host was not found");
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

class QtNetworkTransport final : public NetworkTransport {
public:
    void start(const HttpRequest& request, std::function<void(HttpResponse)> finished) override {
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.url), QUrl::StrictMode);
        QNetworkRequest qRequest(wireAddress(url));
        qRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
        // HTTP/2 writes every header name in lower case; HTTP/1.1 keeps them as given.
        qRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const auto& [name, value] : request.headers) {
            qRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        const QByteArray method = QByteArray::fromStdString(request.method);
        QNetworkAccessManager& qnam = manager(request.cacheDirectory);
        QNetworkReply* reply = nullptr;
        if (method == "HEAD" && request.body.empty()) {
            reply = qnam.head(qRequest);
        } else if (method == "GET" && request.body.empty() && !request.cacheDirectory.empty()) {
            // Only a plain GET goes through the cache.
            qRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            reply = qnam.get(qRequest);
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

        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [reply, stopped, limit, tooLarge, finished = std::move(finished)] {
                             HttpResponse response = responseOf(*reply);
                             // The last piece may have come with the end, after the progress
                             // check had its say.
                             if (!*stopped && static_cast<qint64>(response.body.size()) > limit) {
                                 *stopped = tooLarge;
                             }
                             if (*stopped) {
                                 response.body.clear();
                                 response.transportError = **stopped;
                             }
                             reply->deleteLater();
                             finished(std::move(response));
                         });
    }

private:
    // The manager for requests with this cache directory (none: no cache). Owned by the Qt
    // application, so they go before the application does; made anew if a later application
    // object asks.
    QNetworkAccessManager& manager(const std::string& cacheDirectory) {
        QPointer<QNetworkAccessManager>& made = managers_[cacheDirectory];
        if (made.isNull()) {
            made = new QNetworkAccessManager(QCoreApplication::instance());
            made->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
            if (!cacheDirectory.empty()) {
                auto* cache = new QNetworkDiskCache(made);  // owned by the manager
                cache->setCacheDirectory(QString::fromStdString(cacheDirectory));
                cache->setMaximumCacheSize(diskCacheBytes);
                made->setCache(cache);
            }
        }
        return *made;
    }

    std::map<std::string, QPointer<QNetworkAccessManager>> managers_;
};

}  // namespace

}  // namespace peregra::platform::net

extern "C" Q_DECL_EXPORT peregra::platform::net::NetworkTransport* peregraNetworkTransport() {
    static peregra::platform::net::QtNetworkTransport transport;
    return &transport;
}
