// Finding a module's entry: a real module resolves, and a missing file or one that is no library
// gives nothing with one line that says why.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/foundation/Module.h"
#include "support/DiagnosticLines.h"
#include "support/TempDir.h"

namespace peregra::platform::foundation {
namespace {

TEST(ModuleTest, ResolvesARealModuleAndSaysWhyOtherwise) {
    {
        // The inner block ends this capture before the failing cases start their own.
        test::DiagnosticLines lines;
        EXPECT_NE(moduleEntry("libperegra_network.so", PEREGRA_NETWORK_MODULE, "peregraNetworkTransport"),
                  nullptr);
        EXPECT_TRUE(lines.lines().empty());
    }
    test::TempDir directory;
    const std::string notALibrary = (directory.path() / "libperegra_fake.so").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything tries to load it.
    std::ofstream(notALibrary) << "not a shared object";
    // `said` is only a fragment that the line must contain: the reason for a missing file, the
    // file's name for one that is no library, and the entry's name for one that cannot be found.
    struct Case {
        const char* what;
        std::string builtAt;
        const char* entry;
        const char* said;
    } const cases[] = {
        {"a missing file", (directory.path() / "libperegra_gone.so").string(), "entry", "it is not there"},
        {"a file that is no library", notALibrary, "entry", "libperegra_fake.so"},
        {"a module without the entry", PEREGRA_NETWORK_MODULE, "noSuchEntry", "noSuchEntry"},
    };
    for (const Case& c : cases) {
        test::DiagnosticLines lines;
        // The first argument is the same in each case, so the outcome depends on the path and the
        // entry. For the file that is no library, the line must name the file at that path and not
        // this argument.
        EXPECT_EQ(moduleEntry("libperegra_gone.so", c.builtAt.c_str(), c.entry), nullptr) << c.what;
        // Exactly one line is required, and the ASSERT also protects the lines()[0] lookups below.
        ASSERT_EQ(lines.lines().size(), 1U) << c.what;
        EXPECT_NE(lines.lines()[0].find("cannot be loaded"), std::string::npos) << lines.lines()[0];
        EXPECT_NE(lines.lines()[0].find(c.said), std::string::npos) << lines.lines()[0];
    }
}

}  // namespace
}  // namespace peregra::platform::foundation
