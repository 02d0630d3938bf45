// The route each user was composing, kept in the store between runs: what is kept, whose it is,
// what counts as damaged, and a store file from before the entity existed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "StoreTestEnvironment.h"
#include "model/CoordinateBounds.h"
#include "store/RouteDraftModel.h"
#include "support/DiagnosticLines.h"
#include "support/RawDatabase.h"
#include "support/RecordBuilders.h"
#include "support/TempDir.h"

namespace peregra::test {
namespace {

// A store container on a directory of the test's choosing.
class ContainerIn : public os::PersistentContainerProvider {
public:
    // Takes the model as a parameter, so a test can open the same directory once with today's
    // entities and once with fewer.
    ContainerIn(std::filesystem::path directory, os::ManagedObjectModel model)
        : container_(kStoreName, std::move(model), std::move(directory)) {}
    os::PersistentContainer& persistentContainer() override {
        // The store is opened on the first call and reused afterwards. A failure to open is
        // recorded as a test failure, and the container is still returned, unloaded.
        if (!container_.isLoaded()) {
            if (auto error = container_.loadPersistentStores()) {
                ADD_FAILURE() << error->description << " " << error->userInfoDescription();
            }
        }
        return container_;
    }

private:
    os::PersistentContainer container_;
};

// The route a user composes: a server place with every field, a place picked on the map and a
// tag, with both priorities; also a rating and a drawn path, which are not the composition.
std::shared_ptr<DBRoute> composedRoute() {
    auto full = placeStop("Gorky Park", PlaceTypes::PlaceModel, "55.7298 37.6010", "p-17");
    full->address = "Krymsky Val, 9";
    full->source = "server";
    full->tags = "парк";
    full->englishTags = "park";
    full->description = "A park by the river";
    full->contacts = "+7 495 995-00-20";
    full->rating = 4.7;
    full->limitations = "none";
    full->dateTime = "2021-05-01T10:00:00";
    // The second feedback contains a semicolon, so joining and splitting the list on that
    // character would return three entries instead of two.
    full->feedbacks = std::vector<std::string>{"green", "big; quiet"};
    full->pictureLink = "https://pictures.example.org/gorky.jpg";
    auto picked = placeStop("Café «Пушкинъ»", PlaceTypes::GooglePlace, "55.7638 37.6050", "ChIJ-picked");
    picked->contacts = "+7 495 739-00-33";
    picked->rating = 4.5;
    auto tag = tagStop("кофе", "Coffee");
    tag->pictureLink = "coffee_tag";
    auto route = routeOf({full, tag, picked}, 8.0);
    route->ratingPriority = 40;
    route->anglePriority = 7;
    // Set only so that a test can see them missing from the route that is read back.
    route->polylinePoints = "_p~iF~ps|U_ulLnnqC";
    route->coordBounds = std::make_shared<CoordinateBounds>();
    return route;
}

// The stops read back are new objects, so comparing pointers would be useless; their JSON compares
// every field it carries.
std::vector<nlohmann::json> stopsJson(const DBRoute& route) {
    std::vector<nlohmann::json> stops;
    for (const auto& stop : route.route) stops.push_back(stop->toJson());
    return stops;
}

// Starts each test without kept routes, and offers a way to read them from the disk and a way to
// plant a text that keepRoute would not write.
class RouteDraftTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        for (const auto& object : all(RouteDraftModel::entityName)) context().deleteObject(object);
        // The deletion is saved as well, since keptOnDisk reads the file and would still find
        // entries deleted only in the context.
        ASSERT_FALSE(context().save().has_value());
    }
    // Reads `userName`'s kept route through a second container on the same file: what is on disk.
    static std::shared_ptr<DBRoute> keptOnDisk(const std::string& userName) {
        // The second container has a context of its own, so a route that was never saved cannot be
        // found through it.
        ContainerIn fresh(container().storeURL().parent_path(), makeStoreModel());
        manager().usePersistentContainer(&fresh);
        auto kept = manager().keptRoute(userName);
        // The manager goes back to the usual container before the local one is destroyed at the
        // return.
        manager().usePersistentContainer(&testContainer());
        return kept;
    }
    // Stores the text as it is, without encoding a route, so that damaged entries can be made.
    static void writeEntry(const std::string& userName, const std::string& text) {
        RouteDraftModel entry(context().insertNewObject(RouteDraftModel::entityName));
        entry.setUserName(userName);
        entry.setRoute(text);
        ASSERT_FALSE(context().save().has_value());
    }
};

TEST_F(RouteDraftTest, EachUserGetsBackTheStopsInOrderWithTheirFullRecordsAndThePriorities) {
    DiagnosticLines lines;
    const auto ann = composedRoute();
    // Has no priorities, which must come back absent and not as zero.
    const auto bob = routeOf({tagStop("еда", "Food"), placeStop("Bolshoi")});
    manager().keepRoute("ann", *ann);
    manager().keepRoute("bob", *bob);
    EXPECT_FALSE(context().hasChanges()) << "kept means saved";

    const auto annBack = keptOnDisk("ann");
    ASSERT_TRUE(annBack);
    EXPECT_EQ(stopsJson(*annBack), stopsJson(*ann));
    EXPECT_EQ(annBack->ratingPriority, 40);
    EXPECT_EQ(annBack->anglePriority, 7);
    EXPECT_FALSE(annBack->rating) << "a rating belongs to a favourite, not to the composition";
    EXPECT_FALSE(annBack->polylinePoints) << "a drawn path is computed again";
    EXPECT_FALSE(annBack->coordBounds);

    const auto bobBack = keptOnDisk("bob");
    ASSERT_TRUE(bobBack);
    EXPECT_EQ(stopsJson(*bobBack), stopsJson(*bob));
    EXPECT_FALSE(bobBack->ratingPriority);
    EXPECT_FALSE(keptOnDisk("Ann")) << "another user, though the names differ only in case";
    EXPECT_FALSE(keptOnDisk("carol"));
    // Asking for a user without an entry gives nothing and writes no line; a line is kept for
    // entries that cannot be used.
    EXPECT_TRUE(lines.lines().empty()) << "nothing kept is no fault";
}

TEST_F(RouteDraftTest, AUserHasOneEntryAndAnEmptyRouteLeavesNone) {
    auto route = composedRoute();
    manager().keepRoute("ann", *route);
    route->route.pop_back();
    manager().keepRoute("ann", *route);
    manager().keepRoute("bob", *route);
    // Three calls but two users: the second call for ann replaced her entry, which now holds two
    // stops instead of three.
    ASSERT_EQ(all(RouteDraftModel::entityName).size(), 2U);
    EXPECT_EQ(keptOnDisk("ann")->route.size(), 2U);

    // Priorities alone are still worth keeping; nothing at all is not.
    DBRoute prioritiesOnly;
    prioritiesOnly.ratingPriority = 10;
    prioritiesOnly.anglePriority = 1;
    manager().keepRoute("ann", prioritiesOnly);
    ASSERT_TRUE(keptOnDisk("ann"));
    EXPECT_EQ(keptOnDisk("ann")->anglePriority, 1);
    // A route without stops and without priorities removes the user's entry instead of storing an
    // empty one.
    manager().keepRoute("ann", DBRoute{});
    EXPECT_FALSE(keptOnDisk("ann"));
    EXPECT_EQ(all(RouteDraftModel::entityName).size(), 1U) << "bob's stays";
    RawDatabase raw(container().storeURL());
    // Counted on the disk, so the removal has been saved and not just made in the context.
    EXPECT_EQ(raw.integer("SELECT count(*) FROM \"RouteDraftModel\""), 1);
}

TEST_F(RouteDraftTest, ADamagedOrForeignEntryIsIgnoredWithOneLine) {
    // A valid entry is the base, and most cases change one value in it, so each is refused for
    // that reason alone.
    const nlohmann::json good = nlohmann::json::parse(RouteDraftModel::encode("ann", *composedRoute()));
    const auto with = [&](const std::string& pointer, nlohmann::json value) {
        nlohmann::json changed = good;
        changed[nlohmann::json::json_pointer(pointer)] = std::move(value);
        return changed.dump();
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // The outer route is the whole composition and the inner one its list of stops, so
    // /route/route/1 is the tag. The last case is stored under ann while its text names bob: the
    // owner inside the text has to match too.
    const Case cases[] = {
        {"torn text", good.dump().substr(0, 40)},
        {"not an object", "[1, 2]"},
        {"no owner", R"({"route": {"route": []}})"},
        {"no route", R"({"userName": "ann"})"},
        {"a stop without its id", with("/route/route/0/trueID", nullptr)},
        {"a stop of no known kind", with("/route/route/1/trueType", "Castle")},
        {"a priority of the wrong type", with("/route/ratingPriority", "high")},
        {"another user's route", with("/userName", "bob")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's entry; writeEntry's save commits the deletion together with
        // the new entry.
        for (const auto& object : all(RouteDraftModel::entityName)) context().deleteObject(object);
        writeEntry("ann", c.text);
        // Starts after the entry is written, so the single line counted below comes from reading
        // it.
        DiagnosticLines lines;
        EXPECT_FALSE(manager().keptRoute("ann"));
        ASSERT_EQ(lines.lines().size(), 1U);
        EXPECT_EQ(lines.lines()[0].rfind("Error: the route kept from the last run was ignored", 0), 0U)
            << lines.lines()[0];
    }
    // The next change replaces what could not be read.
    manager().keepRoute("ann", *composedRoute());
    // The unreadable entry does not stand in the way of a new one: all three stops are back.
    EXPECT_EQ(keptOnDisk("ann")->route.size(), 3U);
}

// The entities of the store as it was before routes were kept.
os::ManagedObjectModel modelWithoutRouteDrafts() {
    const os::ManagedObjectModel current = makeStoreModel();
    os::ManagedObjectModel model;
    // Derived from the current model by leaving one entity out, so the other entities always agree
    // with today's.
    for (const auto& entity : current.entities()) {
        if (entity->name != RouteDraftModel::entityName) model.addEntity(*entity);
    }
    return model;
}

// Opens one file three times: with the older model to create it, with the current one to add a
// route, and with the older one again. The blocks close each container before the next opens the
// file.
TEST_F(RouteDraftTest, AStoreFileFromBeforeKeptRoutesOpensWithItsContentsAndKeepsRoutes) {
    TempDir directory;
    {
        ContainerIn older(directory.path(), modelWithoutRouteDrafts());
        TagModel tag(older.persistentContainer().viewContext().insertNewObject(TagModel::entityName));
        tag.setTitle("Coffee");
        ASSERT_FALSE(older.persistentContainer().viewContext().save().has_value());
    }
    {
        ContainerIn current(directory.path(), makeStoreModel());
        // persistentContainer has already loaded the store by now; asking again must report no
        // error.
        ASSERT_FALSE(current.persistentContainer().loadPersistentStores().has_value());
        manager().usePersistentContainer(&current);
        const auto tags =
            manager().managedObjectContext().fetch(os::FetchRequest{TagModel::entityName, {}, {}});
        ASSERT_EQ(tags.objects.size(), 1U);
        EXPECT_EQ(TagModel(tags.objects[0]).title(), "Coffee");
        manager().keepRoute("ann", *composedRoute());
        EXPECT_EQ(manager().keptRoute("ann")->route.size(), 3U);
        // Needed before the block ends, because the manager would otherwise be left with a
        // container that no longer exists.
        manager().usePersistentContainer(&testContainer());
    }
    // And a build from before still opens the file.
    ContainerIn older(directory.path(), modelWithoutRouteDrafts());
    // The file now holds an entity this model does not know, and that must not keep it from
    // opening.
    EXPECT_FALSE(older.persistentContainer().loadPersistentStores().has_value());
    EXPECT_TRUE(older.persistentContainer().isLoaded());
}

}  // namespace
}  // namespace peregra::test
