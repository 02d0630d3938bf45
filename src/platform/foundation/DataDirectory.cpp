/*
 * Works out the data directory anew on each call: a path set by the program wins, otherwise Qt is
 * asked. One mutex guards the stored path.
 */
#include "platform/foundation/DataDirectory.h"

#include <QStandardPaths>
#include <mutex>

namespace peregra::platform::foundation {

namespace {
std::mutex directoryMutex;
std::filesystem::path overridden;
}  // namespace

std::filesystem::path applicationDataDirectory() {
    {
        std::lock_guard lock(directoryMutex);
        if (!overridden.empty()) return overridden;
    }
    return std::filesystem::path(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

void setApplicationDataDirectory(std::filesystem::path directory) {
    std::lock_guard lock(directoryMutex);
    // An empty path clears the override, so later calls ask Qt again.
    overridden = std::move(directory);
}

}  // namespace peregra::platform::foundation
