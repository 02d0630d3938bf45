// peregra-module-probe FILE ENTRY...: loads each module FILE the way an installed program finds
// it (beside the program, then in the installed tree's modules directory; never the build tree)
// and resolves its ENTRY. The package's test runs it from the unpacked package's program folder.
// Status 0 when every module resolves, else 1 after the loader's line for each that did not.
#include <QCoreApplication>
#include <cstdio>

#include "platform/foundation/Module.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        std::fputs("Usage: peregra-module-probe FILE ENTRY [FILE ENTRY]...\n", stderr);
        return 2;
    }
    const QCoreApplication application(argc, argv);
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (peregra::platform::foundation::moduleEntry(argv[i], "", argv[i + 1]) == nullptr) status = 1;
    }
    return status;
}
