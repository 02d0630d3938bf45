/*
 * Answers directory searches from Qt's standard paths, through one shared manager that is created
 * on first use.
 */
#include "platform/foundation/FileManager.h"

#include <QStandardPaths>

namespace peregra::platform::foundation {

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::vector<QUrl> FileManager::urls(SearchPathDirectory directory,
                                    SearchPathDomainMask /*domain: the user's is the only one*/) const {
    QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
    switch (directory) {
        case SearchPathDirectory::documentDirectory:
            location = QStandardPaths::DocumentsLocation;
            break;
    }
    std::vector<QUrl> result;
    // Qt lists the locations by falling priority, with the writable one first; appending in turn
    // keeps that order for callers who take the first entry.
    for (const QString& path : QStandardPaths::standardLocations(location)) {
        result.push_back(QUrl::fromLocalFile(path));
    }
    return result;
}

}  // namespace peregra::platform::foundation
