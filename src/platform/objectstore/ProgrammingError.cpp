/*
 * Logs a misuse of the object store as a fatal line and ends the process.
 */
#include "platform/objectstore/ProgrammingError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Diagnostic.h"
#include "platform/objectstore/ObjectStoreLog.h"

namespace peregra::platform::objectstore {

void programmingError(std::string_view message) {
    foundation::diagnostic(lcObjectStore(), QtFatalMsg,
                           std::string("Object store misuse: ") + std::string(message));
    // abort() need not flush stdio buffers, so output still waiting could be lost.
    std::fflush(stdout);
    std::abort();
}

}  // namespace peregra::platform::objectstore
