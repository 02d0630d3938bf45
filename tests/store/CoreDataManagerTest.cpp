/*
 * Exercises the store manager on a real SQLite file and looks at the result from two sides: the
 * objects its context fetches, and the rows a separate raw connection finds on disk. The two
 * differ until saveContext runs, and several tests depend on that gap. The manager is one shared
 * instance, so a test that hands it another container must give the usual one back before it ends.
 * Failures that stop the process are run as death tests, in a child process whose standard error
 * is matched.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "StoreTestEnvironment.h"
#include "model/DBPlace.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "support/DiagnosticLines.h"
#include "support/LoggingRules.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

// A tag's four texts as plain values. The optionals keep an absent text apart from an empty one,
// and the defaulted comparison lets whole lists be compared at once, order included.
struct TagRow {
    std::optional<std::string> id, title, descript, imageURL;
    bool operator==(const TagRow&) const = default;
};

// Keeps the order of the objects given, so comparing the result also checks the order of the
// fetch.
std::vector<TagRow> tagRows(const std::vector<std::shared_ptr<os::ManagedObject>>& objects) {
    std::vector<TagRow> rows;
    for (const auto& object : objects) {
        TagModel tag(object);
        rows.push_back({tag.id(), tag.title(), tag.descript(), tag.imageURL()});
    }
    return rows;
}

// A missing title becomes a visible entry instead of being skipped, so the list keeps its length
// and a failed comparison shows where the gap is.
std::vector<std::string> titlesOf(const os::FetchedResultsController& list) {
    std::vector<std::string> titles;
    for (const auto& object : list.fetchedObjects())
        titles.push_back(object->text("title").value_or("<absent>"));
    return titles;
}

using CoreDataManagerTest = StoreTest;

// Addresses are compared, not contents: the manager must use the container's own view context,
// since changes made in another one would not be seen here.
TEST_F(CoreDataManagerTest, IsOneInstanceOverTheDelegatesContainer) {
    EXPECT_EQ(&CoreDataManager::shared(), &CoreDataManager::shared());
    EXPECT_EQ(&manager().managedObjectContext(), &container().viewContext());
    EXPECT_EQ(container().storeURL().filename(), "Model.sqlite");
}

// Before seeding, two tags and two places are saved, and one more of each lives only in the
// context. Seeding has to clear both kinds, then write its own seven tags.
TEST_F(CoreDataManagerTest, SeedingLeavesExactlyTheSevenTagsAndNoPlacesWhateverWasThere) {
    // What an earlier log-in left: saved tags (one a duplicate), saved places, and unsaved ones.
    manager().insertTagModel("кофе", "Coffee", "", "coffee_tag");
    manager().insertTagModel("old", "Old", std::nullopt, std::nullopt);
    DBPlace place;
    place.id = "p1";
    manager().insertPlaceModel(place);
    manager().insertPlaceModel(place);
    manager().saveContext();
    manager().insertTagModel("unsaved", "Unsaved", std::nullopt, std::nullopt);
    manager().insertPlaceModel(place);

    manager().seedTagCatalogue();

    const std::vector<TagRow> catalogue = {
        {"популярное", "Trending", "The most popular places", "trending_tag"},
        {"достопримечательности", "Sights", "Sights to look at", "sights_tag"},
        {"искусство", "Arts", "Art places", "arts_tag"},
        {"еда", "Food", "Places to eat", "food_tag"},
        {"музей", "Museum", "", "museum_tag"},
        {"кофе", "Coffee", "", "coffee_tag"},
        {"напитки", "Drinks", "", "drinks_tag"},
    };
    // Seen at once by the context, in the order written, before any save.
    EXPECT_EQ(tagRows(all("TagModel")), catalogue);
    EXPECT_TRUE(all("PlaceModel").empty());
    // A second connection sees only what has been committed, so it still finds the old two and two
    // although the context already shows the catalogue.
    RawDatabase disk(container().storeURL());
    EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel"), 2) << "seeding does not save";
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel"), 2);

    manager().saveContext();
    EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel"), 7);
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel"), 0);
    // Museum, Coffee and Drinks have an empty description. It must reach the disk as an empty
    // text, not as NULL, or the next seeding would see a difference and write everything again.
    EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel WHERE descript = ''"), 3);
    EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel WHERE descript IS NULL"), 0);

    // Seeding twice never duplicates, and a catalogue already in place is not written again: a
    // later start has nothing to save.
    const long long keys = disk.integer("SELECT sum(_pk) FROM TagModel");
    manager().seedTagCatalogue();
    // Checked before the save, which would clear pending changes and hide a needless rewrite.
    EXPECT_FALSE(manager().managedObjectContext().hasChanges());
    manager().saveContext();
    EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel"), 7);
    // Seven rows alone would not reveal that the tags were deleted and inserted again; the sum of
    // the keys does, as soon as new rows get new keys.
    EXPECT_EQ(disk.integer("SELECT sum(_pk) FROM TagModel"), keys);

    // A catalogue that differs in one text, or in its order, is written afresh.
    for (const char* change : {"UPDATE TagModel SET descript = NULL WHERE title = 'Museum'",
                               "UPDATE TagModel SET _pk = -_pk WHERE title = 'Drinks'"}) {
        SCOPED_TRACE(change);
        // The row is changed behind the context's back, so seeding must compare with what the
        // store holds. The first change turns an empty text into NULL. The second leaves the texts
        // alone but makes the key of Drinks negative, which moves it from last to first in key
        // order.
        disk.execute(change);
        manager().seedTagCatalogue();
        manager().saveContext();
        EXPECT_EQ(tagRows(all("TagModel")), catalogue);
        EXPECT_EQ(disk.integer("SELECT count(*) FROM TagModel"), 7);
    }
}

TEST_F(CoreDataManagerTest, TagListIsSortedByTitleDescendingAndNotFetchedYet) {
    manager().seedTagCatalogue();
    auto list = manager().makeFetchedResultsController("TagModel", "title");
    // The controller is only set up at this point; it has no sections until performFetch is
    // called.
    EXPECT_TRUE(list->sections().empty());
    ASSERT_TRUE(list->fetchRequest().sortDescriptor.has_value());
    EXPECT_FALSE(list->fetchRequest().sortDescriptor->ascending);
    // performFetch returns an error or nothing, so an empty result means success.
    ASSERT_FALSE(list->performFetch().has_value());
    ASSERT_EQ(list->sections().size(), 1u);
    EXPECT_EQ(list->sections()[0].numberOfObjects, 7u);
    EXPECT_EQ(titlesOf(*list),
              (std::vector<std::string>{"Trending", "Sights", "Museum", "Food", "Drinks", "Coffee", "Arts"}));
    // Section 0, row 0 is Trending, the highest title, and its id is the Russian word.
    EXPECT_EQ(TagModel(list->objectAtIndexPath({0, 0})).id(), "популярное");
}

TEST_F(CoreDataManagerTest, NarrowedTagListMatchesAnyPartIgnoringCaseAndAccents) {
    manager().seedTagCatalogue();
    struct Case {
        const char* format;
        const char* argument;
        std::vector<std::string> titles;
    };
    // In the format, c ignores case and d ignores accents, so CÓFFÉE still finds Coffee. Cyrillic
    // letters must fold as well: a capital Е is found in five ids and is missing only from
    // искусство and напитки, the ids of Arts and Drinks.
    const Case cases[] = {
        {"title CONTAINS[cd] %@", "FEE", {"Coffee"}},
        {"title CONTAINS[cd] %@", "fee", {"Coffee"}},
        {"title CONTAINS[cd] %@", "CÓFFÉE", {"Coffee"}},
        {"title CONTAINS[cd] %@", "s", {"Sights", "Museum", "Drinks", "Arts"}},
        {"title CONTAINS[cd] %@", "xyz", {}},
        {"id CONTAINS[cd] %@", "ПОПУЛ", {"Trending"}},
        {"id CONTAINS[cd] %@", "КОФЕ", {"Coffee"}},
        {"id CONTAINS[cd] %@", "Е", {"Trending", "Sights", "Museum", "Food", "Coffee"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.argument);
        auto predicate = os::Predicate::fromFormat(c.format, c.argument);
        ASSERT_TRUE(predicate.ok());
        // The predicate narrows the list without changing its order, so the expected titles stay
        // descending.
        auto list = manager().makeFetchedResultsController("TagModel", "title", predicate.value());
        ASSERT_FALSE(list->performFetch().has_value());
        EXPECT_EQ(titlesOf(*list), c.titles);
        // A fetch that finds nothing still gives one section, with zero objects, as the xyz case
        // shows.
        EXPECT_EQ(list->sections().at(0).numberOfObjects, c.titles.size());
    }
}

TEST_F(CoreDataManagerTest, PlacesListIsSortedByRatingDescending) {
    // Inserted out of order, with the unrated place in the middle, so the right order can come
    // only from the sort.
    for (std::optional<double> rating : {std::optional(4.5), std::optional<double>(), std::optional(9.0)}) {
        DBPlace place;
        place.title = rating ? std::to_string(*rating) : "none";
        place.rating = rating;
        manager().insertPlaceModel(place);
    }
    auto list = manager().makeFetchedResultsController("PlaceModel", "rating");
    ASSERT_FALSE(list->performFetch().has_value());
    std::vector<double> ratings;
    for (const auto& object : list->fetchedObjects())
        ratings.push_back(object->number(PlaceModel::Key::rating).value_or(0));
    // An unrated place is stored as -1 and therefore sorts last. The fallback of 0 above would
    // show up here if the rating had been left absent instead.
    EXPECT_EQ(ratings, (std::vector<double>{9.0, 4.5, -1.0}));
}

TEST_F(CoreDataManagerTest, InsertingAPlaceMapsTheServerFields) {
    DBPlace full;
    full.id = "42";
    full.title = "Cafe Pushkin";
    full.coordinates = PlaceCoordinates::fromText("55.7539 37.6208");
    full.address = "Tverskoy Blvd 26";
    full.description = "Russian cuisine";
    full.contacts = "+7 495 739-00-33";
    full.englishTags = "food";
    full.tags = "еда";
    full.feedbacks = std::vector<std::string>{"tasty", "pricey"};
    full.limitations = "none";
    full.rating = 4.8;
    full.pictureLink = "https://example.org/p.jpg";
    full.source = "server";
    full.dateTime = "2020-01-01 10:00";

    // A place the caller keeps is copied; a temporary gives its texts up. Both map alike.
    DBPlace handedOver = full;
    // Both insertions are done, in this order, before the loop body first runs. The moved place is
    // a copy made beforehand, so the check on full after the loop is meaningful.
    for (const auto& [name, stored] :
         {std::pair{"kept", manager().insertPlaceModel(full)},
          std::pair{"handed over", manager().insertPlaceModel(std::move(handedOver))}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stored.id(), "42");
        EXPECT_EQ(stored.title(), "Cafe Pushkin");
        EXPECT_EQ(stored.object()->text(PlaceModel::Key::coordinates), "55.7539 37.6208");
        EXPECT_EQ(stored.address(), "Tverskoy Blvd 26");
        EXPECT_EQ(stored.descript(), "Russian cuisine");
        EXPECT_EQ(stored.contacts(), "+7 495 739-00-33");
        EXPECT_EQ(stored.englishTags(), "food");
        EXPECT_EQ(stored.russianTags(), "еда");
        // The list is stored as one text, joined with semicolons.
        EXPECT_EQ(stored.feedbacks(), "tasty;pricey");
        EXPECT_EQ(stored.limitations(), "none");
        EXPECT_EQ(stored.rating(), 4.8);
        EXPECT_EQ(stored.imageURL(), "https://example.org/p.jpg");
        EXPECT_EQ(stored.dateTime(), "2020-01-01 10:00");
        EXPECT_FALSE(stored.object()->entity().attributeIndex("source").has_value()) << "source is not kept";
    }
    EXPECT_EQ(full.title, "Cafe Pushkin") << "a kept place keeps its texts";

    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> feedbacks;
        std::optional<std::string> englishTags;
        std::optional<double> rating;
        std::optional<std::string> storedFeedbacks;
        std::string storedEnglishTags;
        double storedRating;
    };
    // Absent and empty are different inputs. Absent tags become the text None and an absent rating
    // becomes -1, while empty tags stay empty and a rating of 0 stays 0. Absent feedbacks stay
    // absent, but an empty list becomes an empty text.
    const Case cases[] = {
        {"nothing sent", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "None", -1.0},
        {"empty list and empty tags", std::vector<std::string>{}, "", 0.0, "", "", 0.0},
        {"one feedback", std::vector<std::string>{"only"}, "arts", 10.0, "only", "arts", 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DBPlace place;
        place.title = c.name;
        place.feedbacks = c.feedbacks;
        place.englishTags = c.englishTags;
        place.rating = c.rating;
        PlaceModel model = manager().insertPlaceModel(place);
        EXPECT_EQ(model.feedbacks(), c.storedFeedbacks);
        EXPECT_EQ(model.englishTags(), c.storedEnglishTags);
        EXPECT_EQ(model.object()->number(PlaceModel::Key::rating), c.storedRating);
        EXPECT_EQ(model.id(), std::nullopt);
    }

    // Absent and empty feedbacks stay apart on disk.
    manager().saveContext();
    RawDatabase disk(container().storeURL());
    // Five places are saved, two full ones and the three cases. Only the case with nothing sent
    // has NULL feedbacks and a rating of -1, and only the one with the empty list has an empty
    // text.
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel WHERE feedbacks IS NULL"), 1);
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel WHERE feedbacks = ''"), 1);
    EXPECT_EQ(disk.integer("SELECT count(*) FROM PlaceModel WHERE rating = -1"), 1);
}

TEST_F(CoreDataManagerTest, SavingAnUnchangedContextTouchesNothing) {
    manager().seedTagCatalogue();
    manager().saveContext();
    RawDatabase observer(container().storeURL());
    // SQLite changes this number on a connection when some other connection has committed. It
    // means something only when read twice on the same connection, and that must not be the one
    // the manager writes through.
    const long long version = observer.integer("PRAGMA data_version");
    manager().saveContext();
    EXPECT_EQ(observer.integer("PRAGMA data_version"), version);

    manager().insertTagModel("x", "X", std::nullopt, std::nullopt);
    manager().saveContext();
    EXPECT_NE(observer.integer("PRAGMA data_version"), version);
    EXPECT_EQ(context().mergePolicy(), os::MergePolicy::MergeByPropertyObjectTrump);
    EXPECT_FALSE(context().hasChanges());
}

// Two ways for the fetch to fail: the table is missing although the entity is known, and the
// entity itself is unknown. Each must write one line and leave the context without changes.
TEST_F(CoreDataManagerTest, DeletingAllDataReportsAFailedFetchAndDeletesNothing) {
    manager().seedTagCatalogue();
    manager().saveContext();
    RawDatabase disk(container().storeURL());
    // Renaming keeps the rows, so they can be counted again once the table has its name back.
    disk.execute("ALTER TABLE TagModel RENAME TO TagModelAway");
    {
        DiagnosticLines lines;
        manager().deleteAllData("TagModel");
        manager().deleteAllData("Nothing");
        ASSERT_EQ(lines.lines().size(), 2u);
        // rfind with position 0 is a test for a prefix; what follows the bracket is left to the
        // next check, which looks for SQLite's own message.
        EXPECT_EQ(lines.lines()[0].rfind(
                      "Detele all data in TagModel error : The store could not fetch TagModel [", 0),
                  0u)
            << lines.lines()[0];
        EXPECT_NE(lines.lines()[0].find("no such table: TagModel"), std::string::npos);
        EXPECT_EQ(lines.lines()[1],
                  "Detele all data in Nothing error : The fetch names an unknown entity [entity: Nothing]");
    }
    EXPECT_FALSE(context().hasChanges());
    disk.execute("ALTER TABLE TagModelAway RENAME TO TagModel");
    EXPECT_EQ(all("TagModel").size(), 7u);
}

TEST_F(CoreDataManagerTest, TheTwoListsSortAndFilterOnAnIndex) {
    const auto places =
        manager().makeFetchedResultsController(PlaceModel::entityName, PlaceModel::Key::rating);
    // Looks for the index by name anywhere in the plan, so other wording in it does not matter. On
    // failure the whole plan is printed.
    EXPECT_NE(context().queryPlan(places->fetchRequest()).find("USING INDEX PlaceModel_rating"),
              std::string::npos)
        << context().queryPlan(places->fetchRequest());
    const auto tags = manager().makeFetchedResultsController(
        TagModel::entityName, TagModel::Key::title,
        os::Predicate::fromFormat("title CONTAINS[cd] %@", "fee").value());
    EXPECT_NE(context().queryPlan(tags->fetchRequest()).find("USING INDEX TagModel_title"), std::string::npos)
        << context().queryPlan(tags->fetchRequest());
}

// The insertion stores -1 for a missing rating, so the required attribute has to be emptied by
// hand to make the save fail. The capture sends diagnostic lines to standard error because a death
// test matches only that. The expected text is a regular expression, hence the escaped brackets.
TEST_F(CoreDataManagerTest, AFailedSaveWritesTheUnresolvedErrorAndEndsTheProcess) {
    EXPECT_DEATH(
        {
            platform::foundation::DiagnosticCapture toStandardError(
                [](std::string_view line) { std::cerr << line << std::endl; });
            PlaceModel place = manager().insertPlaceModel(DBPlace{});
            place.object()->setNumber("rating", std::nullopt);
            manager().saveContext();
        },
        "Unresolved error A required attribute has no value, \\[entity: PlaceModel, attribute: rating\\]");
}

// Rules silence the store's lines, but never the one that says why the process stops.
TEST_F(CoreDataManagerTest, TheLineBeforeAStopIsWrittenWhateverTheLoggingRules) {
    // The first rule turns off the store's category at every level; the second turns off all the
    // program's categories and, separately, critical messages of any category.
    for (const char* silencing : {"peregra.store=false", "peregra.*=false;*.critical=false"}) {
        SCOPED_TRACE(silencing);
        EXPECT_DEATH(
            {
                LoggingRules rules(silencing);
                platform::foundation::DiagnosticCapture toStandardError(
                    [](std::string_view line) { std::cerr << line << std::endl; });
                PlaceModel place = manager().insertPlaceModel(DBPlace{});
                place.object()->setNumber("rating", std::nullopt);
                manager().saveContext();
            },
            "Unresolved error A required attribute has no value");
    }
}

// Releasing the container in use leaves the manager with none, and the next request for the
// context ends the process. All of it happens in the child, so the manager of the running tests
// keeps its container.
TEST_F(CoreDataManagerTest, AStoreHandedNoContainerEndsTheProcessWithALine) {
    EXPECT_DEATH(
        {
            platform::foundation::DiagnosticCapture toStandardError(
                [](std::string_view line) { std::cerr << line << std::endl; });
            manager().releasePersistentContainer(testContainer());
            manager().managedObjectContext();
        },
        "handed no persistent container");
}

// The context must follow the container at once, with nothing remembered from the earlier one.
TEST_F(CoreDataManagerTest, AnotherContainerHandedOverReplacesTheContext) {
    StoreTestContainer other;
    manager().usePersistentContainer(&other);
    EXPECT_EQ(&manager().managedObjectContext(), &other.persistentContainer().viewContext());
    // Releasing one that is not in use changes nothing.
    manager().releasePersistentContainer(testContainer());
    EXPECT_EQ(&manager().managedObjectContext(), &other.persistentContainer().viewContext());
    // The other container is a local of this test, so the manager must let go of it before it is
    // destroyed, and then take the usual one back for the tests that follow.
    manager().releasePersistentContainer(other);
    manager().usePersistentContainer(&testContainer());
    EXPECT_EQ(&manager().managedObjectContext(), &container().viewContext());
}

}  // namespace
}  // namespace peregra::test
