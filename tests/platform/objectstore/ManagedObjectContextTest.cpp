/*
 * Checks what a context promises between its in-memory objects and the SQLite file: fetches merge
 * unsaved work with saved rows, saves are all or nothing, and misuse ends the process. The fixture
 * opens a fresh store for each test; changes go through the context, while a separate raw
 * connection looks at or disturbs the file behind its back. Reopening the store shows what was
 * really written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <limits>
#include <map>

#include "ItemStore.h"
#include "platform/foundation/Diagnostic.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override { container = store.open(); }
    os::ManagedObjectContext& context() { return container->viewContext(); }
    std::vector<std::string> fetchedTitles() {
        auto result = context().fetch(itemsBy("title"));
        EXPECT_TRUE(result.ok());
        return titles(result.objects);
    }
    // Counts through a new connection that is gone after the expression, so it sees only committed
    // rows and no state of the context.
    long long rowsOnDisk() { return RawDatabase(store.file()).integer("SELECT count(*) FROM Item"); }

    // Declared before the container, so it is destroyed after it: the directory outlives the
    // container that has a file open in it.
    ItemStore store;
    std::unique_ptr<os::PersistentContainer> container;
};

TEST_F(ContextTest, FetchesSeeUnsavedInsertsChangesAndDeletes) {
    auto a = insertItem(context(), "a");
    auto b = insertItem(context(), "b");
    ASSERT_FALSE(context().save().has_value());

    auto c = insertItem(context(), "c");
    b->setText("title", "b2");
    context().deleteObject(a);
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(fetchedTitles(), (std::vector<std::string>{"b2", "c"}));
    EXPECT_EQ(rowsOnDisk(), 2) << "nothing reaches the file before a save";

    ASSERT_FALSE(context().save().has_value());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(rowsOnDisk(), 2);
    EXPECT_EQ(RawDatabase(store.file()).integer("SELECT count(*) FROM Item WHERE title = 'b2'"), 1);
}

// The file sorts and filters the saved rows; objects changed, deleted or inserted since are judged
// by their values in the context, and ties keep the stored order with unsaved inserts last.
TEST_F(ContextTest, SortedAndFilteredFetchesJudgeUnsavedChangesByTheirNewValues) {
    std::map<std::string, std::shared_ptr<os::ManagedObject>> items;
    for (const auto& [title, score] : std::vector<std::pair<std::string, double>>{
             {"Coffee", 5}, {"Cocoa", 3}, {"Tea", 4}, {"Cola", 1}, {"Café", 2}, {"Chocolate", 2}}) {
        items[title] = insertItem(context(), title, score);
    }
    ASSERT_FALSE(context().save().has_value());
    items["Tea"]->setText("title", "Iced coffee");  // now matches
    items["Cola"]->setText("title", "Water");       // no longer matches
    items["Coffee"]->setNumber("score", 0);         // moves to the other end
    context().deleteObject(items["Cocoa"]);
    insertItem(context(), "Coconut", 4);  // ties with the stored "Iced coffee"
    insertItem(context(), "Tonic", 9);

    // CO is found in Iced coffee, Coconut, Chocolate and Coffee. By falling score that is 4, 4, 2,
    // 0; a sort on the saved scores would have put Coffee, saved with 5, first.
    const auto matching = os::Predicate::fromFormat("title CONTAINS[cd] %@", "CO").value();
    auto filtered = context().fetch(itemsBy("score", false, matching));
    ASSERT_TRUE(filtered.ok());
    EXPECT_EQ(titles(filtered.objects),
              (std::vector<std::string>{"Iced coffee", "Coconut", "Chocolate", "Coffee"}));
    auto all = context().fetch(itemsBy("score", true));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(titles(all.objects), (std::vector<std::string>{"Coffee", "Water", "Café", "Chocolate",
                                                             "Iced coffee", "Coconut", "Tonic"}));
}

TEST_F(ContextTest, UnsavedChangesAreLostWhenTheContainerGoes) {
    auto kept = insertItem(context(), "kept");
    ASSERT_FALSE(context().save().has_value());
    insertItem(context(), "inserted");
    kept->setText("title", "changed");
    auto fetched = context().fetch(itemsBy("title"));
    // Sorted by title, changed comes before inserted, so the object deleted here is the one that
    // stands for the saved row. A change, an insert and a delete are all pending when the
    // container goes.
    context().deleteObject(fetched.objects.front());

    // The new container is opened before the assignment destroys the old one, so for a moment both
    // have the same file open.
    container = store.open();
    EXPECT_EQ(fetchedTitles(), (std::vector<std::string>{"kept"}));
}

TEST_F(ContextTest, HandsOutOneObjectPerRow) {
    insertItem(context(), "only");
    ASSERT_FALSE(context().save().has_value());
    auto first = context().fetch(itemsBy("title")).objects.at(0);
    auto second = context().fetch(itemsBy("score")).objects.at(0);
    EXPECT_EQ(first, second);
}

TEST_F(ContextTest, DeletingAnUnsavedInsertLeavesNoChange) {
    auto item = insertItem(context(), "brief");
    context().deleteObject(item);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(fetchedTitles().empty());
}

TEST_F(ContextTest, SettingTheSameValueIsNoChange) {
    auto item = insertItem(context(), "same");
    ASSERT_FALSE(context().save().has_value());
    item->setText("title", "same");
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ContextTest, SaveWithoutChangesTouchesNothing) {
    insertItem(context(), "present");
    ASSERT_FALSE(context().save().has_value());
    context().fetch(itemsBy("title"));

    // data_version changes in one SQLite connection when another connection commits. Values from
    // different connections cannot be compared, so the same observer must stay open from the first
    // reading to the last.
    RawDatabase observer(store.file());
    const long long versionBefore = observer.integer("PRAGMA data_version");
    struct stat before {};
    ASSERT_EQ(stat(store.file().c_str(), &before), 0);

    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(context().save().has_value());

    struct stat after {};
    ASSERT_EQ(stat(store.file().c_str(), &after), 0);
    EXPECT_EQ(observer.integer("PRAGMA data_version"), versionBefore);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // The observer does see a real save, so the check above can fail.
    insertItem(context(), "more");
    ASSERT_FALSE(context().save().has_value());
    EXPECT_NE(observer.integer("PRAGMA data_version"), versionBefore);
}

TEST_F(ContextTest, AFailedSaveRollsBackReportsAndKeepsTheChangesPending) {
    // The trigger makes SQLite itself refuse one row in the middle of a save, after good has been
    // accepted. It lives in the file, so the context's own connection meets it.
    RawDatabase(store.file())
        .execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON Item WHEN NEW.title = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    insertItem(context(), "good");
    auto bad = insertItem(context(), "bad");

    const auto error = context().save();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description, "The store could not save the changes");
    EXPECT_NE(os::describeUserInfo(error->userInfo).find("refused by the test"), std::string::npos);
    EXPECT_EQ(rowsOnDisk(), 0) << "the row written before the failure is rolled back";
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(fetchedTitles(), (std::vector<std::string>{"bad", "good"}));

    // The same pending objects are saved again: with the new title the trigger's condition no
    // longer holds, and good, rolled back before, must be written this time as well.
    bad->setText("title", "fixed");
    ASSERT_FALSE(context().save().has_value());
    EXPECT_EQ(rowsOnDisk(), 2);
    EXPECT_EQ(fetchedTitles(), (std::vector<std::string>{"fixed", "good"}));
}

TEST_F(ContextTest, AValueTheFileCannotHoldFailsTheSave) {
    // SQLite stores a NaN as NULL. Without the refusal the optional weight would be saved and come
    // back as absent, with the value lost in silence.
    const std::vector<std::pair<const char*, std::function<void(os::ManagedObject&)>>> cases = {
        {"required attribute absent", [](os::ManagedObject& item) { item.setNumber("score", std::nullopt); }},
        {"not a number",
         [](os::ManagedObject& item) { item.setNumber("weight", std::numeric_limits<double>::quiet_NaN()); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        auto item = insertItem(context(), "x");
        spoil(*item);
        const auto error = context().save();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->userInfo.at(0), (std::pair<std::string, std::string>{"entity", "Item"}));
        EXPECT_EQ(rowsOnDisk(), 0);
        // The failed save leaves the item pending. Without this delete it would also fail the next
        // case's save, and that case would prove nothing.
        context().deleteObject(item);
    }
}

TEST_F(ContextTest, NewObjectsStartAbsentOrAtTheirDefault) {
    auto item = context().insertNewObject("Item");
    EXPECT_EQ(item->text("title"), std::nullopt);
    EXPECT_EQ(item->number("weight"), std::nullopt);
    EXPECT_EQ(item->number("score"), -1.0);
    EXPECT_TRUE(item->isInserted());
}

TEST_F(ContextTest, TextsRoundTripExactly) {
    // The explicit length 10 counts the NUL in the middle (3 + 1 + 6); built from the pointer
    // alone, the string would end at nul. The quotes and the semicolon would break a statement
    // that pasted values into its SQL text.
    const std::vector<std::string> texts = {"", "популярное", "Café", std::string("nul\0inside", 10),
                                            "quote ' and \" and ; DROP TABLE Item"};
    for (const auto& text : texts) insertItem(context(), text);
    ASSERT_FALSE(context().save().has_value());
    container = store.open();
    auto stored = titles(context().fetch(os::FetchRequest{"Item", std::nullopt, std::nullopt}).objects);
    EXPECT_EQ(stored, texts);
}

TEST_F(ContextTest, FetchErrorsNameTheProblem) {
    const std::vector<std::pair<const char*, os::FetchRequest>> requests = {
        {"unknown entity", os::FetchRequest{"Nothing", std::nullopt, std::nullopt}},
        {"unknown sort key", itemsBy("colour")},
        {"predicate on a double",
         itemsBy("title", true, os::Predicate("score", os::Predicate::Operator::Contains, "1"))},
        {"predicate on an unknown key",
         itemsBy("title", true, os::Predicate("colour", os::Predicate::Operator::Contains, "1"))},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        auto result = context().fetch(request);
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error->description.empty());
    }
    // The table vanishes behind the open container, so this error comes from SQLite while the
    // fetch runs, and its own text must reach the user info.
    RawDatabase(store.file()).execute("DROP TABLE Item");
    auto result = context().fetch(itemsBy("title"));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(os::describeUserInfo(result.error->userInfo).find("no such table"), std::string::npos);
}

// The diagnostic line goes to standard output; a death test reads standard error.
void onStandardError(const std::function<void()>& action) {
    // The capture lasts as long as this call. The precision in the format bounds the output
    // because a string_view need not end in a NUL.
    platform::foundation::DiagnosticCapture toStandardError([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    action();
}

TEST(ContextMisuse, AnUnknownEntityOrAttributeEndsTheProcess) {
    ItemStore store;
    auto container = store.open();
    // A death test runs its statement in a child process, so the misuse ends the child while this
    // container and the item stay usable for the next checks.
    EXPECT_DEATH(onStandardError([&] { container->viewContext().insertNewObject("Nothing"); }),
                 "Object store misuse: .*Nothing");
    auto item = container->viewContext().insertNewObject("Item");
    EXPECT_DEATH(onStandardError([&] { item->setText("colour", "red"); }), "Object store misuse: .*colour");
    EXPECT_DEATH(onStandardError([&] { item->setText("score", "1"); }), "Object store misuse: .*score");

    // Values handed over in one piece are checked against the entity as a whole.
    using Values = std::vector<os::AttributeValue>;
    // Values are matched to attributes by position: title, note, score, weight, with {} for an
    // absent one. The first list is one short, the second puts 2.0 where note belongs, the third
    // gives score a string.
    const std::pair<Values, const char*> misfits[] = {
        {Values{std::string("a"), {}, 1.0}, "Object store misuse: .*4 attributes, not 3"},
        {Values{std::string("a"), 2.0, 1.0, {}}, "Object store misuse: .*note of Item is no text"},
        {Values{std::string("a"), {}, std::string("1"), {}},
         "Object store misuse: .*score of Item is no double"},
    };
    for (const auto& misfit : misfits) {
        const Values& values = misfit.first;
        EXPECT_DEATH(onStandardError([&] { container->viewContext().insertNewObject("Item", values); }),
                     misfit.second);
    }
}

TEST_F(ContextTest, ObjectsInsertedWithTheirValuesAreSavedAndFetchedLikeOthers) {
    auto whole = context().insertNewObject("Item", {std::string("whole"), std::string("n"), 3.0, {}});
    insertItem(context(), "piecewise", 2);
    EXPECT_EQ(fetchedTitles(), (std::vector<std::string>{"piecewise", "whole"}));
    ASSERT_FALSE(context().save().has_value());
    EXPECT_EQ(RawDatabase(store.file())
                  .integer("SELECT count(*) FROM Item WHERE title = 'whole' AND note = 'n' "
                           "AND score = 3 AND weight IS NULL"),
              1);
    // The object came from a list of values and is already saved, so this must become an update of
    // its row: score goes from 3 to 1.
    whole->setNumber("score", 1);
    ASSERT_FALSE(context().save().has_value());
    EXPECT_EQ(RawDatabase(store.file()).integer("SELECT score FROM Item WHERE title = 'whole'"), 1)
        << "a saved object records its changes";
}

}  // namespace
}  // namespace peregra::test
