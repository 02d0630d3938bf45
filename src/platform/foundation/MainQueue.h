#pragma once

#include <functional>

namespace peregra::platform::foundation {

// Runs `work` on the main (Qt GUI) thread, after the current event has been handled. From the
// main thread itself the work is queued too, never run in place, so a completion never runs
// inside its caller. Requires a running QCoreApplication.
void dispatchMain(std::function<void()> work);

// True on the thread that owns the QCoreApplication.
bool isMainThread();

}  // namespace peregra::platform::foundation
