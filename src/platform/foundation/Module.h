#pragma once

#include <string>

namespace peregra::platform::foundation {

// A part of the program built as a shared module of its own, so that the libraries it links are
// loaded only when it is first needed. It is looked for under `fileName` beside the running
// program (a copy kept with its modules), then at `builtAt` (where the build put it); never on
// the library path or in the working directory. Returns the address of its `entry`, or nothing
// after one diagnostic line that says why. A loaded module stays for the process.
void* moduleEntry(const char* fileName, const char* builtAt, const char* entry);

}  // namespace peregra::platform::foundation
