#include "shell/AppDelegate.h"
#include "shell/AppLog.h"

#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/FileManager.h"
#include "platform/maps/MapServices.h"
#include "platform/maps/PlacesClient.h"
#include "platform/objectstore/PersistentContainer.h"
#include "store/CoreDataManager.h"
#include "store/StoreModel.h"

namespace peregra {

namespace foundation = platform::foundation;
namespace objectstore = platform::objectstore;

AppDelegate::AppDelegate(AppSettings settings, CoreDataManager& store)
    : settings_(std::move(settings)), store_(store) {
    // The store works on this delegate's container from launch on; it opens on first use.
    store_.usePersistentContainer(this);
}

AppDelegate::~AppDelegate() { store_.releasePersistentContainer(*this); }

bool AppDelegate::didFinishLaunching(platform::ui::Application&) {
    // Before any map view or place picker exists: the first screen may already show one.
    platform::maps::MapServices::provideAPIKey(settings_.mapKitAPIKey);
    platform::maps::PlacesClient::provideAPIKey(settings_.placesAPIKey);

    const std::vector<QUrl> documents = foundation::FileManager::defaultManager().urls(
        foundation::SearchPathDirectory::documentDirectory, foundation::SearchPathDomainMask::userDomainMask);
    if (!documents.empty()) foundation::diagnostic(lcApp(), documents.back().toString().toStdString());
    return true;
}

objectstore::PersistentContainer& AppDelegate::persistentContainer() {
    if (!persistentContainer_) {
        auto container = std::make_unique<objectstore::PersistentContainer>(kStoreName, makeStoreModel());
        // The application cannot work without its store: no retry, no other store.
        if (std::optional<objectstore::StoreError> error = container->loadPersistentStores()) {
            stopOnUnresolvedError(*error);
        }
        persistentContainer_ = std::move(container);
    }
    return *persistentContainer_;
}

}  // namespace peregra
