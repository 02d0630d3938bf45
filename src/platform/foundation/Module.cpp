#include "platform/foundation/Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/FoundationLog.h"

namespace peregra::platform::foundation {

void* moduleEntry(const char* fileName, const char* builtAt, const char* entry) {
    QStringList places;
    if (QCoreApplication::instance() != nullptr) {
        const QDir program(QCoreApplication::applicationDirPath());
        places << program.filePath(QString::fromUtf8(fileName));
        // Relative to the program, so that an installed tree still works when moved as a whole.
        places << QDir::cleanPath(program.filePath(QStringLiteral(PEREGRA_INSTALLED_MODULES "/") +
                                                   QString::fromUtf8(fileName)));
    }
    places << QString::fromUtf8(builtAt);
    std::string failure = "it is not there";
    for (const QString& place : places) {
        if (!QFileInfo::exists(place)) continue;
        QLibrary module(place);
        // Loaded first on its own: resolving a library that did not load says only "Unknown error".
        if (!module.load()) {
            failure = module.errorString().toStdString();
            continue;
        }
        if (QFunctionPointer found = module.resolve(entry)) return reinterpret_cast<void*>(found);
        failure = place.toStdString() + " has no " + entry;
    }
    diagnostic(lcFoundation(), QtWarningMsg,
               std::string("Error: the module ") + fileName + " cannot be loaded: " + failure);
    return nullptr;
}

}  // namespace peregra::platform::foundation
