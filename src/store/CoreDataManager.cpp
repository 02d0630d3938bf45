/*
 * Manages the tag catalogue, the cached places and each user's route in progress through one
 * object store context. The context comes from the provider given to usePersistentContainer and is
 * remembered until the provider changes, so a provider must be set before the first call that
 * needs the context. Inserts and deletions change the context only, and saveContext writes them
 * out: keepRoute calls it itself, while seedTagCatalogue leaves it to the caller. A failed save or
 * a missing provider ends the process.
 */
#include "store/CoreDataManager.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "store/RouteDraftModel.h"
#include "store/StoreLog.h"

namespace peregra {

namespace os = platform::objectstore;

namespace {

// Pointers to literals let the table below be constexpr; insertTagModel takes strings, so the text
// is copied when a tag is inserted.
struct CatalogueTag {
    const char* id;
    const char* title;
    const char* descript;
    const char* imageURL;
};

// Given to list fetches only; the other fetches here name no batch size.
constexpr std::size_t kListBatchSize = 20;

// Written in this order; the last three descriptions are empty texts, not absent. They are
// stored as written here and translated where they are shown.
constexpr CatalogueTag kTagCatalogue[] = {
    {"популярное", "Trending", QT_TRANSLATE_NOOP("peregra::CoreDataManager", "The most popular places"),
     "trending_tag"},
    {"достопримечательности", "Sights", QT_TRANSLATE_NOOP("peregra::CoreDataManager", "Sights to look at"),
     "sights_tag"},
    {"искусство", "Arts", QT_TRANSLATE_NOOP("peregra::CoreDataManager", "Art places"), "arts_tag"},
    {"еда", "Food", QT_TRANSLATE_NOOP("peregra::CoreDataManager", "Places to eat"), "food_tag"},
    {"музей", "Museum", "", "museum_tag"},
    {"кофе", "Coffee", "", "coffee_tag"},
    {"напитки", "Drinks", "", "drinks_tag"},
};

// The values of a new cached place in the entity's order, each text copied from `place` or, when
// it is a temporary, moved out of it. Nothing reads the object in between, so an absent
// englishTags is stored as "None" and an absent rating as kStoredNoRating at once.
template <class Place>
std::vector<os::AttributeValue> placeValues(Place&& place) {
    using Key = PlaceModel::Key;
    // One slot per attribute, filled by looked-up position, so the order of the lines below does
    // not matter. A slot whose source is absent keeps its default value.
    std::vector<os::AttributeValue> values(PlaceModel::attributeOrder.size());
    // `place` is forwarded many times, but each forward moves out at most one member, so later
    // lines still find theirs intact. For an lvalue the same expression copies.
    const auto put = [&](std::size_t position, auto&& text) {
        if (text) values[position] = *std::forward<decltype(text)>(text);
    };
    put(PlaceModel::positionOf(Key::id), std::forward<Place>(place).id);
    put(PlaceModel::positionOf(Key::title), std::forward<Place>(place).title);
    if (place.coordinates) values[PlaceModel::positionOf(Key::coordinates)] = place.coordinates->text();
    put(PlaceModel::positionOf(Key::address), std::forward<Place>(place).address);
    put(PlaceModel::positionOf(Key::descript), std::forward<Place>(place).description);
    put(PlaceModel::positionOf(Key::contacts), std::forward<Place>(place).contacts);
    values[PlaceModel::positionOf(Key::englishTags)] =
        std::forward<Place>(place).englishTags.value_or("None");
    put(PlaceModel::positionOf(Key::russianTags), std::forward<Place>(place).tags);
    if (place.feedbacks) values[PlaceModel::positionOf(Key::feedbacks)] = joinFeedbacks(*place.feedbacks);
    put(PlaceModel::positionOf(Key::limitations), std::forward<Place>(place).limitations);
    values[PlaceModel::positionOf(Key::rating)] = place.rating.value_or(kStoredNoRating);
    put(PlaceModel::positionOf(Key::imageURL), std::forward<Place>(place).pictureLink);
    put(PlaceModel::positionOf(Key::dateTime), std::forward<Place>(place).dateTime);
    return values;
}

// Whether the context sees exactly the catalogue's tags, in the order written (a fetch without
// sort keeps that order). A failed fetch counts as no.
bool holdsTagCatalogue(os::ManagedObjectContext& context) {
    const os::FetchResult stored =
        context.fetch(os::FetchRequest{TagModel::entityName, std::nullopt, std::nullopt});
    // Comparing the counts first keeps kTagCatalogue[i] within bounds: with seven entries in the
    // table, six or eight stored tags already answer no.
    if (!stored.ok() || stored.objects.size() != std::size(kTagCatalogue)) return false;
    for (std::size_t i = 0; i < stored.objects.size(); ++i) {
        const TagModel tag(stored.objects[i]);
        const CatalogueTag& expected = kTagCatalogue[i];
        if (tag.id() != expected.id || tag.title() != expected.title || tag.descript() != expected.descript ||
            tag.imageURL() != expected.imageURL) {
            return false;
        }
    }
    return true;
}

// The kept routes of `userName`, in the order stored; a failed fetch writes a line and gives none.
std::vector<std::shared_ptr<os::ManagedObject>> routeDrafts(os::ManagedObjectContext& context,
                                                            const std::string& userName) {
    // No sort is asked for, so the last object is the one written last, which keptRoute and
    // keepRoute rely on.
    os::FetchResult found = context.fetch(os::FetchRequest{
        RouteDraftModel::entityName, std::nullopt,
        os::Predicate(RouteDraftModel::Key::userName, os::Predicate::Operator::Equal, userName)});
    if (!found.ok()) {
        platform::foundation::diagnostic(
            lcStore(), QtWarningMsg, "Error: the kept route could not be read: " + found.error->description);
        return {};
    }
    return std::move(found.objects);
}

// Flushes the open output streams first, since abort() need not do so and the last messages could
// be lost.
[[noreturn]] void stopProcess() {
    // abort() rather than a plain exit marks the stop as abnormal to whoever started us.
    std::fflush(nullptr);
    std::abort();
}

}  // namespace

// The instance is built at the first call, and every later call returns the same one.
CoreDataManager& CoreDataManager::shared() {
    static CoreDataManager instance;
    return instance;
}

[[noreturn]] void stopOnUnresolvedError(const os::StoreError& error) {
    // stopProcess follows so that the function never returns, even if the diagnostic does.
    platform::foundation::diagnostic(
        lcStore(), QtFatalMsg, "Unresolved error " + error.description + ", " + error.userInfoDescription());
    stopProcess();
}

// Ownership stays with the caller. The remembered context belongs to the previous provider's
// container, so it is dropped and looked up again at the next use.
void CoreDataManager::usePersistentContainer(os::PersistentContainerProvider* provider) {
    provider_ = provider;
    context_ = nullptr;
}

void CoreDataManager::releasePersistentContainer(const os::PersistentContainerProvider& provider) {
    // Compares addresses, so that a late release does not detach a newer provider: after A and
    // then B were set, releasing A changes nothing.
    if (provider_ == &provider) usePersistentContainer(nullptr);
}

// Asks the provider for its container only at the first use after a provider was set, then returns
// the remembered context.
os::ManagedObjectContext& CoreDataManager::managedObjectContext() {
    if (!context_) {
        if (!provider_) {
            platform::foundation::diagnostic(lcStore(), QtFatalMsg,
                                             "The local store was handed no persistent container");
            stopProcess();
        }
        context_ = &provider_->persistentContainer().viewContext();
    }
    return *context_;
}

void CoreDataManager::saveContext() {
    os::ManagedObjectContext& context = managedObjectContext();
    if (!context.hasChanges()) return;
    // Set before the save, so that on a conflict the context's values win over the stored ones,
    // property by property.
    context.setMergePolicy(os::MergePolicy::MergeByPropertyObjectTrump);
    if (auto error = context.save()) stopOnUnresolvedError(*error);
}

std::unique_ptr<os::FetchedResultsController> CoreDataManager::makeFetchedResultsController(
    const std::string& entityName, const std::string& sortKey, std::optional<os::Predicate> predicate) {
    // A screen shows a screenful of rows at a time: the list builds the objects of those only.
    os::FetchRequest request{entityName, os::SortDescriptor{sortKey, false}, std::move(predicate),
                             kListBatchSize};
    // The caller owns the controller. It is tied to the context in use at this call, and a later
    // change of provider does not move it to another.
    return std::make_unique<os::FetchedResultsController>(std::move(request), managedObjectContext());
}

// Marks each object of the entity as deleted in the context; the store follows at the next save.
// If the fetch fails, nothing is deleted and the caller is not told.
void CoreDataManager::deleteAllData(const std::string& entityName) {
    os::ManagedObjectContext& context = managedObjectContext();
    os::FetchResult result = context.fetch(os::FetchRequest{entityName, std::nullopt, std::nullopt});
    if (!result.ok()) {
        platform::foundation::diagnostic(lcStore(), QtWarningMsg,
                                         "Detele all data in " + entityName +
                                             " error : " + result.error->description + " " +
                                             result.error->userInfoDescription());
        return;
    }
    for (const auto& object : result.objects) context.deleteObject(object);
}

TagModel CoreDataManager::insertTagModel(std::optional<std::string> id, std::optional<std::string> title,
                                         std::optional<std::string> descript,
                                         std::optional<std::string> imageURL) {
    TagModel tag(managedObjectContext().insertNewObject(TagModel::entityName));
    tag.setId(std::move(id));
    tag.setTitle(std::move(title));
    tag.setDescript(std::move(descript));
    tag.setImageURL(std::move(imageURL));
    return tag;
}

// Copies the texts and leaves `place` as it was.
PlaceModel CoreDataManager::insertPlaceModel(const DBPlace& place) {
    return PlaceModel(managedObjectContext().insertNewObject(PlaceModel::entityName, placeValues(place)));
}

// Moves the texts out of `place`, so the caller must not count on its contents afterwards.
PlaceModel CoreDataManager::insertPlaceModel(DBPlace&& place) {
    return PlaceModel(
        managedObjectContext().insertNewObject(PlaceModel::entityName, placeValues(std::move(place))));
}

void CoreDataManager::seedTagCatalogue() {
    // A matching catalogue is left alone. A single differing text or a changed order replaces all
    // the tags, inserted in table order because that is the order the check compares.
    if (!holdsTagCatalogue(managedObjectContext())) {
        deleteAllData(TagModel::entityName);
        for (const auto& tag : kTagCatalogue) insertTagModel(tag.id, tag.title, tag.descript, tag.imageURL);
    }
    // Cached places are cleared at every seeding, whether or not the tags were replaced.
    deleteAllData(PlaceModel::entityName);
}

// Null stands both for no entry and for one that cannot be decoded. startKeepingRoute treats the
// two alike and then stores the current route over the old entry.
std::shared_ptr<DBRoute> CoreDataManager::keptRoute(const std::string& userName) {
    const auto drafts = routeDrafts(managedObjectContext(), userName);
    if (drafts.empty()) return nullptr;
    // keepRoute leaves one entry per user; should there be more, the last written counts.
    const std::optional<std::string> text = RouteDraftModel(drafts.back()).route();
    auto route = RouteDraftModel::decode(text.value_or(""), userName);
    if (!route.ok()) {
        platform::foundation::diagnostic(
            lcStore(), QtWarningMsg, "Error: the route kept from the last run was ignored: " + route.error());
        return nullptr;
    }
    return std::move(route).value();
}

void CoreDataManager::keepRoute(const std::string& userName, const DBRoute& route) {
    os::ManagedObjectContext& context = managedObjectContext();
    auto drafts = routeDrafts(context, userName);
    // A route without stops still counts as worth keeping when one of its priorities is set; only
    // with all three missing is the user's entry removed.
    const bool empty = route.route.empty() && !route.ratingPriority && !route.anglePriority;
    if (empty) {
        for (const auto& draft : drafts) context.deleteObject(draft);
    } else {
        std::string text = RouteDraftModel::encode(userName, route);
        if (drafts.empty()) {
            RouteDraftModel draft(context.insertNewObject(RouteDraftModel::entityName));
            draft.setUserName(userName);
            draft.setRoute(std::move(text));
        } else {
            // An equal text is not set again, so that an unchanged route gives the save below
            // nothing to write.
            if (RouteDraftModel(drafts.back()).route() != text)
                RouteDraftModel(drafts.back()).setRoute(std::move(text));
            // Leaves only the last entry, the one keptRoute reads: of three, 0 and 1 go and 2
            // stays. Writing i + 1 on the left avoids subtracting from an unsigned size.
            for (std::size_t i = 0; i + 1 < drafts.size(); ++i) context.deleteObject(drafts[i]);
        }
    }
    // Saves everything pending in the shared context, not just the route, so changes made
    // elsewhere and not yet saved are written too.
    saveContext();
}

}  // namespace peregra
