#include "core/TextFolding.h"

#include <QString>

namespace peregra::server {

std::string caseFolded(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toStdString();
}

}  // namespace peregra::server
