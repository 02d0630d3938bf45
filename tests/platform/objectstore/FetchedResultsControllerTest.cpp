#include <gtest/gtest.h>

#include <limits>

#include "ItemStore.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

class ResultListTest : public ::testing::Test {
protected:
    void SetUp() override { container = store.open(); }
    os::ManagedObjectContext& context() { return container->viewContext(); }

    ItemStore store;
    std::unique_ptr<os::PersistentContainer> container;
};

TEST_F(ResultListTest, SortsTextsByCodePointWithAbsentValuesAtOneEnd) {
    const char* inserted[] = {"Arts", "Food", "Trending", "Coffee", "Sights", "Drinks", "Museum"};
    for (std::size_t i = 0; i < 4; ++i) insertItem(context(), inserted[i]);
    ASSERT_FALSE(context().save().has_value());
    for (std::size_t i = 4; i < 7; ++i) insertItem(context(), inserted[i]);  // saved and unsaved mix
    insertItem(context(), std::nullopt);
    insertItem(context(), "Ёлка");
    insertItem(context(), "arts");

    os::FetchedResultsController descending(itemsBy("title", false), context());
    ASSERT_FALSE(descending.performFetch().has_value());
    EXPECT_EQ(titles(descending.fetchedObjects()),
              (std::vector<std::string>{"Ёлка", "arts", "Trending", "Sights", "Museum", "Food", "Drinks",
                                        "Coffee", "Arts", "<absent>"}));
    os::FetchedResultsController ascending(itemsBy("title", true), context());
    ASSERT_FALSE(ascending.performFetch().has_value());
    EXPECT_EQ(titles(ascending.fetchedObjects()).front(), "<absent>");
}

TEST_F(ResultListTest, SortsNumbersNumericallyAndKeepsTiesInStoredOrder) {
    insertItem(context(), "ten", 10);
    insertItem(context(), "minus one a", -1);
    insertItem(context(), "nine", 9);
    insertItem(context(), "minus one b", -1);
    insertItem(context(), "lowest", -std::numeric_limits<double>::infinity());
    ASSERT_FALSE(context().save().has_value());
    os::FetchedResultsController list(itemsBy("score", false), context());
    ASSERT_FALSE(list.performFetch().has_value());
    EXPECT_EQ(titles(list.fetchedObjects()),
              (std::vector<std::string>{"ten", "nine", "minus one a", "minus one b", "lowest"}));
}

TEST_F(ResultListTest, OffersOneSectionAndObjectsByIndexPath) {
    os::FetchedResultsController list(
        itemsBy("title", false, os::Predicate::fromFormat("title CONTAINS[cd] %@", "o").value()), context());
    EXPECT_TRUE(list.sections().empty()) << "nothing before the fetch";
    insertItem(context(), "Coffee");
    insertItem(context(), "Arts");
    insertItem(context(), "Food");

    ASSERT_FALSE(list.performFetch().has_value());
    ASSERT_EQ(list.sections().size(), 1u);
    EXPECT_EQ(list.sections()[0].numberOfObjects, 2u);
    EXPECT_EQ(list.objectAtIndexPath({0, 0})->text("title"), "Food");
    EXPECT_EQ(list.objectAtIndexPath({0, 1})->text("title"), "Coffee");
    EXPECT_EQ(list.objectAtIndexPath({0, 2}), nullptr);
    EXPECT_EQ(list.objectAtIndexPath({1, 0}), nullptr);
    EXPECT_EQ(list.objectAtIndexPath({0, -1}), nullptr);
}

TEST_F(ResultListTest, AnEmptyResultStillHasOneSection) {
    os::FetchedResultsController list(
        itemsBy("title", false, os::Predicate::fromFormat("title CONTAINS[cd] %@", "zzz").value()),
        context());
    insertItem(context(), "Coffee");
    ASSERT_FALSE(list.performFetch().has_value());
    ASSERT_EQ(list.sections().size(), 1u);
    EXPECT_EQ(list.sections()[0].numberOfObjects, 0u);
    EXPECT_TRUE(list.fetchedObjects().empty());
}

TEST_F(ResultListTest, AFailedFetchKeepsThePreviousContent) {
    insertItem(context(), "Coffee");
    ASSERT_FALSE(context().save().has_value());
    os::FetchedResultsController list(itemsBy("title", false), context());
    ASSERT_FALSE(list.performFetch().has_value());
    RawDatabase(store.file()).execute("DROP TABLE Item");
    EXPECT_TRUE(list.performFetch().has_value());
    EXPECT_EQ(titles(list.fetchedObjects()), (std::vector<std::string>{"Coffee"}));
    EXPECT_EQ(list.sections().at(0).numberOfObjects, 1u);
}

TEST_F(ResultListTest, ABatchedListBuildsOnlyTheRowsAskedFor) {
    for (const auto& [title, score] :
         std::vector<std::pair<const char*, double>>{{"e", 5}, {"d", 4}, {"c", 3}, {"b", 2}, {"a", 1}}) {
        insertItem(context(), title, score);
    }
    ASSERT_FALSE(context().save().has_value());
    insertItem(context(), "z", 3.5);  // unsaved, so built already

    auto request = itemsBy("score", false);
    request.fetchBatchSize = 2;
    os::FetchedResultsController list(request, context());
    ASSERT_FALSE(list.performFetch().has_value());
    EXPECT_EQ(list.sections().at(0).numberOfObjects, 6u);
    EXPECT_EQ(list.numberOfBuiltObjects(), 1u);

    EXPECT_EQ(list.objectAtIndexPath({0, 3})->text("title"), "c");
    EXPECT_EQ(list.numberOfBuiltObjects(), 2u) << "the batch of rows 2 and 3";
    EXPECT_EQ(list.objectAtIndexPath({0, 3}), context().fetch(request).objects.at(3)) << "one object per row";

    // A row deleted and saved after the fetch has no object any more.
    auto a = context().fetch(itemsBy("title")).objects.at(0);
    ASSERT_EQ(a->text("title"), "a");
    context().deleteObject(a);
    ASSERT_FALSE(context().save().has_value());
    a.reset();
    EXPECT_EQ(list.objectAtIndexPath({0, 5}), nullptr);
    EXPECT_EQ(titles({list.objectAtIndexPath({0, 0}), list.objectAtIndexPath({0, 1}),
                      list.objectAtIndexPath({0, 2})}),
              (std::vector<std::string>{"e", "d", "z"}));
}

// Titles of a batched list's objects in list order, "<gone>" where a row has no object.
std::vector<std::string> listedTitles(const std::vector<std::shared_ptr<os::ManagedObject>>& objects) {
    std::vector<std::string> result;
    for (const auto& object : objects)
        result.push_back(object ? object->text("title").value_or("<absent>") : "<gone>");
    return result;
}

TEST_F(ResultListTest, ABatchedListReadsItsRowsInListOrderAndSeesTheContextsChanges) {
    for (const char* title : {"a", "b", "c", "d", "e", "f", "g"}) insertItem(context(), title, title[0]);
    ASSERT_FALSE(context().save().has_value());
    auto request = itemsBy("score", false);
    request.fetchBatchSize = 3;
    os::FetchedResultsController list(request, context());
    ASSERT_FALSE(list.performFetch().has_value());
    ASSERT_EQ(list.numberOfBuiltObjects(), 0u);

    // After the fetch: one object changed and not saved, one deleted and saved, one deleted and
    // not saved; none of them is built in the list yet.
    const auto item = [&](const char* title) {
        for (auto& object : context().fetch(itemsBy("title")).objects)
            if (object->text("title") == title) return object;
        return std::shared_ptr<os::ManagedObject>();
    };
    auto changed = item("f");
    changed->setText("note", "changed here");
    auto gone = item("c");
    context().deleteObject(gone);
    ASSERT_FALSE(context().save().has_value());
    gone.reset();
    auto changedAgain = item("d");
    changedAgain->setText("note", "not saved");
    context().deleteObject(item("b"));

    const auto& objects = list.fetchedObjects();
    EXPECT_EQ(listedTitles(objects), (std::vector<std::string>{"g", "f", "e", "d", "<gone>", "b", "a"}));
    EXPECT_EQ(objects.at(1), changed) << "the context's own object, with its unsaved change";
    EXPECT_EQ(objects.at(1)->text("note"), "changed here");
    EXPECT_EQ(objects.at(3), changedAgain);
    EXPECT_EQ(objects.at(3)->text("note"), "not saved");
    EXPECT_EQ(list.objectAtIndexPath({0, 4}), nullptr);
    EXPECT_EQ(list.numberOfBuiltObjects(), 6u);
    // A row read through the list is the object the context hands out for it.
    EXPECT_EQ(objects.at(0), item("g"));
}

TEST_F(ResultListTest, ABatchedListBuildsALargeBatchInOrder) {
    // More rows in one batch than one read of the file takes.
    constexpr int kRows = 1100;
    for (int i = 0; i < kRows; ++i) insertItem(context(), "item " + std::to_string(i), i);
    ASSERT_FALSE(context().save().has_value());
    auto request = itemsBy("score", false);
    request.fetchBatchSize = kRows;
    os::FetchedResultsController list(request, context());
    ASSERT_FALSE(list.performFetch().has_value());
    ASSERT_EQ(list.objectAtIndexPath({0, 0})->text("title"), "item 1099");
    EXPECT_EQ(list.numberOfBuiltObjects(), static_cast<std::size_t>(kRows));
    std::vector<std::string> expected;
    for (int i = kRows - 1; i >= 0; --i) expected.push_back("item " + std::to_string(i));
    EXPECT_EQ(listedTitles(list.fetchedObjects()), expected);
}

TEST_F(ResultListTest, RefusesARequestWithoutSortDescriptor) {
    os::FetchedResultsController list(os::FetchRequest{"Item", std::nullopt, std::nullopt}, context());
    EXPECT_TRUE(list.performFetch().has_value());
    EXPECT_TRUE(list.sections().empty());
}

}  // namespace
}  // namespace peregra::test
