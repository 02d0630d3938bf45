#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/objectstore/Predicate.h"
#include "store/PlaceModel.h"
#include "store/TagModel.h"

namespace peregra::platform::objectstore {
class FetchedResultsController;
class ManagedObjectContext;
class PersistentContainerProvider;
struct StoreError;
}  // namespace peregra::platform::objectstore

namespace peregra {

struct DBPlace;
struct DBRoute;

// The application's local store: the main context of the persistent container it was handed,
// and the store's operations. One per process; main thread only.
class CoreDataManager {
public:
    // The single instance, created on first use (thread-safe) and kept until the process ends.
    static CoreDataManager& shared();

    // Hands the store the owner of its persistent container: the application delegate at
    // launch, a test its own. The container is opened on the store's first use, not here.
    // Handing another owner (or null) lets go of the context taken from the previous one.
    void usePersistentContainer(platform::objectstore::PersistentContainerProvider* provider);
    // Lets go of `provider` when it is the one in use, so that it may end (a delegate calls this
    // as it goes); another provider in use stays.
    void releasePersistentContainer(const platform::objectstore::PersistentContainerProvider& provider);

    // The main context of the container, taken from it on first use and kept from then on.
    // Without a container handed over the process ends with a line.
    platform::objectstore::ManagedObjectContext& managedObjectContext();

    // Nothing when the context has no changes. Otherwise sets the merge policy to
    // property-level in-memory-wins and saves; a failed save writes "Unresolved error ..." and
    // ends the process, since nothing can go on without the store.
    void saveContext();

    // A result list over the main context: the entity's objects narrowed by `predicate`, sorted
    // by `sortKey` descending, one section, not fetched yet.
    std::unique_ptr<platform::objectstore::FetchedResultsController> makeFetchedResultsController(
        const std::string& entityName, const std::string& sortKey,
        std::optional<platform::objectstore::Predicate> predicate = std::nullopt);

    // Deletes every object of the entity from the context (not saved). When the fetch fails it
    // writes "Detele all data in <entity> error : ..." and deletes nothing.
    void deleteAllData(const std::string& entityName);

    // A new tag with the four texts, in the context (not saved).
    TagModel insertTagModel(std::optional<std::string> id, std::optional<std::string> title,
                            std::optional<std::string> descript, std::optional<std::string> imageURL);
    // A new cached place from a server place, in the context (not saved): englishTags "None" and
    // rating -1 when the server sent none, feedbacks joined with ";", source not kept. A place
    // handed over as a temporary gives its texts up instead of having them copied.
    PlaceModel insertPlaceModel(const DBPlace& place);
    PlaceModel insertPlaceModel(DBPlace&& place);

    // Replaces the tag catalogue with the seven tags and empties the place cache, in the context;
    // the caller saves (after loading the screens that read it). A catalogue that the context
    // already sees as the seven tags, in their order, is left as it is, so that a later start
    // whose cache is empty has nothing to save.
    void seedTagCatalogue();

    // The route under composition kept for `userName` (its stops in order and its two
    // priorities), or null when none is kept. An entry that is damaged or names another user is
    // ignored with one diagnostic line, and counts as none.
    std::shared_ptr<DBRoute> keptRoute(const std::string& userName);
    // Keeps `route`'s stops and priorities for `userName` in place of what was kept, and saves
    // the context; an empty route without priorities leaves nothing kept.
    void keepRoute(const std::string& userName, const DBRoute& route);

    CoreDataManager(const CoreDataManager&) = delete;
    CoreDataManager& operator=(const CoreDataManager&) = delete;

private:
    CoreDataManager() = default;

    platform::objectstore::PersistentContainerProvider* provider_ = nullptr;
    platform::objectstore::ManagedObjectContext* context_ = nullptr;
};

// Writes "Unresolved error <description>, <user information>" and ends the process: nothing
// can go on once the store cannot be opened or saved.
[[noreturn]] void stopOnUnresolvedError(const platform::objectstore::StoreError& error);

}  // namespace peregra
