#pragma once

#include <functional>
#include <string>

class QObject;

namespace peregra::platform::ui {
class Image;
}
namespace peregra::platform::net {
class HttpClient;
}

namespace peregra {

// Whether `address` is a picture address that may be downloaded: a valid http or https address
// with a host. Every other scheme (file:, data:, ...) is refused.
bool isDownloadablePictureAddress(const std::string& address);

// Downloads a place's picture: a plain GET through `client`, no headers, no cache.
// The answer is accepted only with status 200, a MIME type beginning with "image", a body, no
// transfer error, and a body that decodes to an image; the checks and the decoding run on a
// background thread. `show` then runs on the main thread with the decoded image, or with the
// image asset `fallback` on any rejection, unless `owner` has been destroyed by then, in which
// case nothing runs. Returns false, starting nothing, when the address is not downloadable.
bool loadImage(platform::net::HttpClient& client, const std::string& address, QObject& owner,
               std::function<void(const platform::ui::Image&)> show,
               const std::string& fallback = "default_place");

}  // namespace peregra
