/*
 * Posts work to the event loop of the application object's thread, and tells whether the caller is
 * on that thread.
 */
#include "platform/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace peregra::platform::foundation {

void dispatchMain(std::function<void()> work) {
    // The default connection type would run the work in place when called from the main thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    // Without an application object no thread counts as the main one.
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace peregra::platform::foundation
