#pragma once

#include <string>

namespace peregra::platform::foundation {

// A part of the program built as a shared module of its own, so that the libraries it links are
// loaded only when it is first needed. It is looked for under `fileName` beside the running
// program (a copy kept with its modules), then in the modules directory of the installed tree
// the program sits in, then at `builtAt` (where the build put it); never on the library path or
// in the working directory. Returns the address of its `entry`, or nothing
// after one diagnostic line that says why. A loaded module stays for the process.
void* moduleEntry(const char* fileName, const char* builtAt, const char* entry);

// What the module's `entry`, a function without arguments, returns: the object it serves, or
// nothing when the module cannot be loaded.
template <class Served>
Served* moduleObject(const char* fileName, const char* builtAt, const char* entry) {
    using Entry = Served* (*)();
    auto found = reinterpret_cast<Entry>(moduleEntry(fileName, builtAt, entry));
    return found != nullptr ? found() : nullptr;
}

}  // namespace peregra::platform::foundation
