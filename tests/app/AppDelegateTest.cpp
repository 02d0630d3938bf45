/*
 * Drives the application delegate through launch, first use of its store, the life cycle callbacks
 * and a store that cannot be opened. The data directory, the API keys, the shared application and
 * the local store are process-wide, so the fixture gives each test a temporary data directory and
 * puts the old one back. The store is opened lazily: launching leaves no file behind, and the
 * first request for the container creates it and connects it to CoreDataManager. Unsaved objects
 * in the container's context serve as markers that show whether a container was replaced or saved.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "TestSettings.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/maps/MapServices.h"
#include "platform/maps/PlacesClient.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "store/CoreDataManager.h"
#include "store/StoreModel.h"
#include "support/DiagnosticLines.h"
#include "support/RawDatabase.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace peregra {
namespace {

using test::ScopedEnvironment;

namespace fs = std::filesystem;
using platform::foundation::applicationDataDirectory;
using platform::foundation::setApplicationDataDirectory;
namespace maps = platform::maps;
namespace objectstore = platform::objectstore;

AppSettings testSettings() { return test::loopbackSettings("delegate-test"); }

// Each test gets its own data directory, so stores never meet.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered before it is overwritten, because the setting outlives the test.
        previousDataDirectory_ = applicationDataDirectory();
        setApplicationDataDirectory(dataDirectory_.path());
    }
    void TearDown() override {
        // The shared application owns the delegate, so it is reset first, while the directory used
        // by the delegate's container is still there. The temporary directory is a member and goes
        // only after TearDown.
        platform::ui::Application::resetShared();
        setApplicationDataDirectory(previousDataDirectory_);
    }

    test::TempDir dataDirectory_;

private:
    fs::path previousDataDirectory_;
};

TEST_F(AppDelegateTest, LaunchHandsOverBothKeysAndWritesTheDocumentsDirectory) {
    test::TempDir home;
    // Points the home directory at a temporary one, so the expected path is known and the real
    // user's folders play no part.
    ScopedEnvironment homeVariable("HOME", home.path().string());
    // No user-dirs file there: the documents directory is the plain one in the home directory.
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", (home.path() / ".config").string());
    // The keys are static state that an earlier test may have set. Starting from a different value
    // makes sure that the comparison below can pass only if launching wrote them.
    maps::MapServices::provideAPIKey("stale");
    maps::PlacesClient::provideAPIKey("stale");

    const AppSettings settings = testSettings();
    platform::ui::Application& application = platform::ui::Application::makeShared(
        std::make_unique<AppDelegate>(settings, CoreDataManager::shared()));
    test::DiagnosticLines lines;
    // The platform calls this before it loads the main interface, so the keys are in place
    // before the first screen (and any map view or place picker on it) exists.
    EXPECT_TRUE(application.delegate()->didFinishLaunching(application));

    EXPECT_EQ(maps::MapServices::apiKey(), settings.mapKitAPIKey);
    EXPECT_EQ(maps::PlacesClient::apiKey(), settings.placesAPIKey);
    // Fatal, since the next line reads the first entry. Exactly one line is expected, so any extra
    // output during launch fails the test.
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0], "file://" + (home.path() / "Documents").string());
    // Diagnostic output must not reveal any of the three keys.
    for (const std::string& line : lines.lines()) {
        EXPECT_EQ(line.find(settings.mapKitAPIKey), std::string::npos);
        EXPECT_EQ(line.find(settings.placesAPIKey), std::string::npos);
        EXPECT_EQ(line.find(settings.googleDirectionAPIKey), std::string::npos);
    }
    // Launching opens no store: that waits for its first use.
    EXPECT_FALSE(fs::exists(dataDirectory_.file("Model.sqlite")));
}

TEST_F(AppDelegateTest, ContainerIsCreatedOnFirstUseAndThenKept) {
    AppDelegate delegate(testSettings(), CoreDataManager::shared());
    objectstore::PersistentContainer& first = delegate.persistentContainer();
    EXPECT_EQ(first.name(), "Model");
    EXPECT_TRUE(first.isLoaded());
    EXPECT_TRUE(first.managedObjectModel().entity("PlaceModel"));
    EXPECT_TRUE(first.managedObjectModel().entity("TagModel"));
    EXPECT_TRUE(fs::is_regular_file(dataDirectory_.file("Model.sqlite")));
    // The delegate handed this container to the local store as it was made.
    EXPECT_EQ(&CoreDataManager::shared().managedObjectContext(), &first.viewContext());

    // An unsaved change lives only in this container's context: a second container, or a
    // reloaded one, would have lost it.
    first.viewContext().insertNewObject("TagModel");
    objectstore::PersistentContainer& second = delegate.persistentContainer();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.viewContext().hasChanges());
    // The fetch includes objects not yet saved, so the one tag found is the insert made above.
    const objectstore::FetchResult tags = second.viewContext().fetch({"TagModel", {}, {}});
    ASSERT_TRUE(tags.ok());
    EXPECT_EQ(tags.objects.size(), 1u);
}

TEST_F(AppDelegateTest, LifeCycleCallbacksSaveNothing) {
    platform::ui::Application& application = platform::ui::Application::makeShared(
        std::make_unique<AppDelegate>(testSettings(), CoreDataManager::shared()));
    // The container the delegate handed to the local store.
    auto* provider = dynamic_cast<objectstore::PersistentContainerProvider*>(
        platform::ui::Application::shared()->delegate());
    ASSERT_NE(provider, nullptr);
    // Left unsaved as a marker: a callback that saved would clear hasChanges and write the tag to
    // the file.
    provider->persistentContainer().viewContext().insertNewObject("TagModel");

    platform::ui::ApplicationDelegate& delegate = *application.delegate();
    delegate.willResignActive(application);
    delegate.didEnterBackground(application);
    delegate.willEnterForeground(application);
    delegate.didBecomeActive(application);
    delegate.willTerminate(application);

    EXPECT_TRUE(provider->persistentContainer().viewContext().hasChanges());
    // A second container on the same directory has a context of its own, so it sees what is in the
    // file and not the pending insert. It takes the first one's model so that both describe the
    // same entities.
    objectstore::PersistentContainer other("Model", provider->persistentContainer().managedObjectModel(),
                                           dataDirectory_.path());
    // The returned optional carries the error, so an empty one means the store was loaded.
    ASSERT_FALSE(other.loadPersistentStores().has_value());
    const objectstore::FetchResult stored = other.viewContext().fetch({"TagModel", {}, {}});
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(stored.objects.empty());
}

struct BrokenStoreCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // directory comes in as the argument.
    void (*prepare)(const fs::path& dataDirectory);
};

TEST_F(AppDelegateTest, AStoreThatCannotBeOpenedEndsTheProcessWithUnresolvedError) {
    const BrokenStoreCase cases[] = {
        {"data directory is a file",
         [](const fs::path& directory) {
             const fs::path file = directory / "not-a-directory";
             std::ofstream(file) << "x";
             // Runs inside the death test's child process, so the parent keeps its own data
             // directory setting.
             setApplicationDataDirectory(file);
         }},
        {"store file is a directory",
         [](const fs::path& directory) { fs::create_directory(directory / "Model.sqlite"); }},
        {"store file holds garbage",
         [](const fs::path& directory) {
             std::ofstream(directory / "Model.sqlite", std::ios::binary)
                 << std::string(4096, '\x5a') << "not a database";
         }},
        {"store file has a damaged page",
         [](const fs::path& directory) {
             ASSERT_FALSE(platform::objectstore::PersistentContainer(kStoreName, makeStoreModel(), directory)
                              .loadPersistentStores()
                              .has_value());
             test::RawDatabase::damageTable(directory / "Model.sqlite", "PlaceModel");
         }},
    };
    for (const BrokenStoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the store aborts the process, so the statement runs in a child process and the
        // parent checks the signal and the output. The pattern wants a complete line: some error
        // text, a comma, then square brackets that may be empty.
        EXPECT_EXIT(
            {
                c.prepare(dataDirectory_.path());
                // Death tests read standard error; the line itself goes to the diagnostic output.
                platform::foundation::DiagnosticCapture toStandardError([](std::string_view line) {
                    // A string_view need not end in a zero byte, so the length is passed along
                    // with the pointer.
                    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
                });
                AppDelegate delegate(testSettings(), CoreDataManager::shared());
                delegate.persistentContainer();
            },
            ::testing::KilledBySignal(SIGABRT), "(^|\n)Unresolved error [^\n]+, \\[[^\n]*\\]\n");
    }
}

}  // namespace
}  // namespace peregra
