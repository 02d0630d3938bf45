/*
 * Checks how a container finds, creates, protects and refuses its store file. Tests prepare a
 * directory or a database by hand, load a container on it, and then look at the returned error,
 * the permission bits or the SQLite header through a raw connection. A failed load comes back as a
 * value with a description and user info, so the caller decides what to do. Several tests use a
 * scope to close one container before the file is opened again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>

#include "ItemStore.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/objectstore/StoreError.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

bool hasKey(const os::UserInfo& info, const std::string& key) {
    for (const auto& entry : info) {
        if (entry.first == key) return true;
    }
    return false;
}

// The permission bits of a path in octal ("600"), or "none" when there is nothing there.
std::string modeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return "none";
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(status.st_mode & 0777));
    return octal;
}

// The process's umask for one scope.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in a single call, which the destructor puts
    // back. The mask belongs to the whole process, so a copy restoring it a second time could undo
    // a later change.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

TEST(UserInfoDescription, PrintsEntriesInBracketsOrAnEmptyDictionary) {
    EXPECT_EQ(os::describeUserInfo({}), "[:]");
    EXPECT_EQ(os::describeUserInfo({{"path", "/x/Model.sqlite"}, {"reason", "disk full"}}),
              "[path: /x/Model.sqlite, reason: disk full]");
}

TEST(PersistentContainer, CreatesDirectoryAndFileAndKeepsSavedObjects) {
    ItemStore store;
    const auto nested = store.dir.path() / "a" / "b";
    {
        os::PersistentContainer container("Items", itemModel(), nested);
        EXPECT_EQ(container.storeURL(), nested / "Items.sqlite");
        ASSERT_FALSE(container.loadPersistentStores().has_value());
        EXPECT_FALSE(container.loadPersistentStores().has_value()) << "a second load changes nothing";
        insertItem(container.viewContext(), "kept", 3);
        ASSERT_FALSE(container.viewContext().save().has_value());
    }
    os::PersistentContainer reopened("Items", itemModel(), nested);
    ASSERT_FALSE(reopened.loadPersistentStores().has_value());
    auto fetched = reopened.viewContext().fetch(itemsBy("title"));
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched.objects.size(), 1u);
    EXPECT_EQ(fetched.objects[0]->text("title"), "kept");
    EXPECT_EQ(fetched.objects[0]->number("score"), 3.0);
    EXPECT_EQ(fetched.objects[0]->number("weight"), std::nullopt);
}

TEST(PersistentContainer, TheFileItsJournalAndTheDirectoriesItMakesAreTheOwnersAlone) {
    // Under mask 022 new directories would normally get 755 and new files 644. The 700 and 600
    // expected below therefore need modes set by the store and cannot come from the environment.
    const ScopedUmask usual(022);
    TempDir dir;
    // A directory of the user's, there before the store: it keeps its mode.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    const auto nested = dir.path() / "data" / "peregra";
    const auto file = nested / "Items.sqlite";
    {
        os::PersistentContainer container("Items", itemModel(), nested);
        ASSERT_FALSE(container.loadPersistentStores().has_value());
        insertItem(container.viewContext(), "private", 1);
        ASSERT_FALSE(container.viewContext().save().has_value());
    }
    EXPECT_EQ(modeOf(dir.path()), "755");
    EXPECT_EQ(modeOf(dir.path() / "data"), "700");
    EXPECT_EQ(modeOf(nested), "700");
    EXPECT_EQ(modeOf(file), "600");
    {
        // A write's journal takes the mode of the store file.
        RawDatabase raw(file);
        // The transaction is left open after the insert because SQLite by default deletes a
        // rollback journal when the transaction ends; only in between is there a journal whose
        // mode can be read.
        raw.execute("BEGIN IMMEDIATE");
        raw.execute("INSERT INTO Item (title) VALUES ('pending')");
        EXPECT_EQ(modeOf(file.string() + "-journal"), "600");
        raw.execute("ROLLBACK");
    }

    // A store an earlier version left open to others is closed to them when it loads.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // The file is now 644, and this load must bring it back to 600 without losing the saved row.
    os::PersistentContainer reopened("Items", itemModel(), nested);
    ASSERT_FALSE(reopened.loadPersistentStores().has_value());
    EXPECT_EQ(modeOf(file), "600");
    auto fetched = reopened.viewContext().fetch(itemsBy("title"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(fetched.objects.size(), 1U);
}

TEST(PersistentContainer, DefaultsToTheApplicationDataDirectory) {
    // No directory is given, and the test only reads the path without loading, so it asks for no
    // store to be created in the real data directory.
    os::PersistentContainer container("Defaulted", itemModel());
    EXPECT_EQ(container.storeURL(), platform::foundation::applicationDataDirectory() / "Defaulted.sqlite");
}

// Each case spoils the place of the store file in its own way; loading must report it.
struct BadStoreCase {
    const char* name;
    // Runs on a fresh directory before the container under test is made. An ASSERT in it leaves
    // only this function, not the test that calls it.
    std::function<void(const std::filesystem::path& dir)> spoil;
    std::function<os::ManagedObjectModel()> model;
};

TEST(PersistentContainer, ReportsAFileThatIsNoCompatibleStoreInsteadOfCrashing) {
    const std::vector<BadStoreCase> cases = {
        {"garbage bytes",
         [](const auto& dir) { std::ofstream(dir / "Items.sqlite") << std::string(4096, 'x'); }, itemModel},
        {"a directory in its place",
         [](const auto& dir) { std::filesystem::create_directories(dir / "Items.sqlite"); }, itemModel},
        {"another program's database",
         [](const auto& dir) { RawDatabase(dir / "Items.sqlite").execute("CREATE TABLE t (x)"); }, itemModel},
        {"a store of another model",
         [](const auto& dir) {
             os::ManagedObjectModel other;
             other.addEntity({"Item", {os::AttributeDescription::text("title")}});
             os::PersistentContainer container("Items", other, dir);
             ASSERT_FALSE(container.loadPersistentStores().has_value());
         },
         itemModel},
        {"an attribute of another type",
         [](const auto& dir) {
             // All four names agree and only the type of score differs, text in the file and
             // double in the model, so comparing names alone would let this store through.
             os::ManagedObjectModel other;
             other.addEntity(
                 {"Item",
                  {os::AttributeDescription::text("title"), os::AttributeDescription::text("note"),
                   os::AttributeDescription::text("score"),
                   os::AttributeDescription::optionalDouble("weight")}});
             os::PersistentContainer container("Items", other, dir);
             ASSERT_FALSE(container.loadPersistentStores().has_value());
         },
         itemModel},
        {"an empty database marked by another program",
         [](const auto& dir) {
             // There is no table to compare here, so only the mark in the header tells that the
             // database belongs to something else.
             RawDatabase(dir / "Items.sqlite").execute("PRAGMA application_id = 1179403647");
         },
         itemModel},
        {"an empty database with another program's version",
         [](const auto& dir) { RawDatabase(dir / "Items.sqlite").execute("PRAGMA user_version = 7"); },
         itemModel},
        {"a store of a newer version",
         [](const auto& dir) {
             // A good store is made first and its version raised from 1 to 2, so the number is the
             // only thing that differs from a loadable file.
             ASSERT_FALSE(
                 os::PersistentContainer("Items", itemModel(), dir).loadPersistentStores().has_value());
             RawDatabase(dir / "Items.sqlite").execute("PRAGMA user_version = 2");
         },
         itemModel},
        {"a damaged page",
         [](const auto& dir) {
             {
                 os::PersistentContainer container("Items", itemModel(), dir);
                 ASSERT_FALSE(container.loadPersistentStores().has_value());
                 // 200 titles of 100 characters come to 20,000 bytes, more than fits in one SQLite
                 // page of the default 4096 bytes, so the table spreads over several pages.
                 for (int i = 0; i < 200; ++i) insertItem(container.viewContext(), std::string(100, 'a'), i);
                 ASSERT_FALSE(container.viewContext().save().has_value());
             }
             RawDatabase::damageTable(dir / "Items.sqlite", "Item");
         },
         itemModel},
        {"a model with a name that is no identifier", [](const auto&) {},
         [] {
             os::ManagedObjectModel bad;
             // The quote in the name would end a quoted identifier and let the rest run as SQL. No
             // file is prepared in this case: the model itself is the reason for the refusal.
             bad.addEntity({"Item", {os::AttributeDescription::text("title\"; DROP TABLE x; --")}});
             return bad;
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TempDir dir;
        testCase.spoil(dir.path());
        const auto file = dir.path() / "Items.sqlite";
        const auto contents = [&file] {
            std::string bytes(std::filesystem::file_size(file), '\0');
            std::ifstream(file, std::ios::binary)
                .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return bytes;
        };
        // Two cases have no regular file at this point, the directory in its place and the bad
        // model, and for them there are no bytes to compare.
        const bool isFile = std::filesystem::is_regular_file(file);
        const std::string before = isFile ? contents() : "";
        os::PersistentContainer container("Items", testCase.model(), dir.path());
        const auto error = container.loadPersistentStores();
        ASSERT_TRUE(error.has_value());
        if (isFile) {
            EXPECT_TRUE(contents() == before) << "a refused file is left as it was";
        }
        EXPECT_FALSE(error->description.empty());
        EXPECT_TRUE(hasKey(error->userInfo, "path"));
        EXPECT_FALSE(container.isLoaded());
        // The context of a store that did not load refuses work instead of crashing.
        EXPECT_FALSE(container.viewContext().fetch(itemsBy("title")).ok());
        // Inserting works in memory without a store; it is the save that must return an error.
        container.viewContext().insertNewObject("Item");
        EXPECT_TRUE(container.viewContext().save().has_value());
    }
}

TEST(PersistentContainer, MarksItsFilesInTheHeaderAndMarksOlderStoresOnLoad) {
    ItemStore store;
    store.open();
    {
        RawDatabase raw(store.file());
        EXPECT_EQ(raw.integer("PRAGMA application_id"), 0x4F425354);
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 1);
        // A store from before the marks: same tables, a blank header.
        raw.execute("PRAGMA application_id = 0");
        raw.execute("PRAGMA user_version = 0");
    }
    {
        auto reopened = store.open();
        insertItem(reopened->viewContext(), "after", 1);
        ASSERT_FALSE(reopened->viewContext().save().has_value());
    }
    RawDatabase raw(store.file());
    EXPECT_EQ(raw.integer("PRAGMA application_id"), 0x4F425354);
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 1);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM Item"), 1);
}

TEST(PersistentContainer, ReportsADirectoryThatCannotBeCreated) {
    TempDir dir;
    // A plain file stands where a parent directory is needed, so creation fails for every user,
    // the superuser included.
    std::ofstream(dir.file("plain-file")) << "x";
    os::PersistentContainer container("Items", itemModel(), dir.path() / "plain-file" / "store");
    const auto error = container.loadPersistentStores();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description, "The store's directory could not be created");
    EXPECT_TRUE(hasKey(error->userInfo, "reason"));
}

TEST(PersistentContainer, ReportsAnUnwritableDirectory) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    os::PersistentContainer container("Items", itemModel(), dir.path());
    const auto error = container.loadPersistentStores();
    // The rights are given back before the check, so the temporary directory can be cleaned up
    // whatever the outcome.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(error.has_value());
}

TEST(PersistentContainer, ReportsAWriteProtectedStoreFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ItemStore store;
    store.open();
    // SQLite may open a write-protected file for reading only and report success, so the load has
    // to notice this itself instead of leaving the first save to fail.
    std::filesystem::permissions(store.file(), std::filesystem::perms::owner_read);
    os::PersistentContainer container("Items", itemModel(), store.dir.path());
    const auto error = container.loadPersistentStores();
    std::filesystem::permissions(store.file(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(os::describeUserInfo(error->userInfo).find("write-protected"), std::string::npos);
}

TEST(PersistentContainer, AddsTablesForEntitiesNewToTheModel) {
    ItemStore store;
    store.open();
    // The file so far holds only the table for Item. The new model keeps Item as it was and adds
    // Note, so the load has to create a table in an existing store; the save fails if it did not.
    auto model = itemModel();
    model.addEntity({"Note", {os::AttributeDescription::text("text")}});
    auto container = store.open(model);
    container->viewContext().insertNewObject("Note")->setText("text", "hello");
    EXPECT_FALSE(container->viewContext().save().has_value());
}

}  // namespace
}  // namespace peregra::test
