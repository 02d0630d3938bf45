#include "places/ImageLoader.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <memory>
#include <optional>

#include "platform/foundation/MainQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

namespace peregra {

namespace {

// The checks of a picture answer; the decoded picture, or nothing for a rejection.
std::optional<QImage> acceptedPicture(const platform::net::HttpResponse& response) {
    if (!response.received || response.transportError) return std::nullopt;
    if (response.statusCode != 200) return std::nullopt;
    if (response.mimeType.rfind("image", 0) != 0) return std::nullopt;
    if (response.body.empty()) return std::nullopt;
    QImage image = QImage::fromData(
        QByteArray::fromRawData(response.body.data(), static_cast<qsizetype>(response.body.size())));
    if (image.isNull()) return std::nullopt;
    // fromRawData borrowed the bytes; the image must own its pixels before the answer goes.
    image.detach();
    return image;
}

}  // namespace

bool isDownloadablePictureAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

bool loadImage(platform::net::HttpClient& client, const std::string& address, QObject& owner,
               std::function<void(const platform::ui::Image&)> show, const std::string& fallback) {
    if (!isDownloadablePictureAddress(address)) return false;
    platform::net::HttpRequest request;
    request.method = "GET";
    request.url = address;
    // The guard is only read on the main thread; the background work just carries it along.
    auto guard = std::make_shared<QPointer<QObject>>(&owner);
    auto shared = std::make_shared<std::function<void(const platform::ui::Image&)>>(std::move(show));
    client.send(
        std::move(request), [guard, shared, fallback](const platform::net::HttpResponse& answer) {
            // The answer is handed over by value: the background work must not borrow it.
            auto response = std::make_shared<platform::net::HttpResponse>(answer);
            QThreadPool::globalInstance()->start([guard, shared, response, fallback] {
                std::optional<QImage> picture = acceptedPicture(*response);
                platform::ui::Image image = picture ? platform::ui::Image::fromQImage(*picture)
                                                    : platform::ui::Image::named(fallback);
                platform::foundation::dispatchMain([guard, shared, image] {
                    if (*guard) (*shared)(image);
                });
            });
        });
    return true;
}

}  // namespace peregra
