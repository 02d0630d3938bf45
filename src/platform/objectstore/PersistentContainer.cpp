/*
 * Ties a store name, a model and a directory to one main context and opens the file on request.
 * Construction only puts the parts together; loadPersistentStores checks the name, opens the
 * connection and hands it to the context, whose hasStore then answers isLoaded.
 */
#include "platform/objectstore/PersistentContainer.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/StoreConnection.h"

namespace peregra::platform::objectstore {

PersistentContainer::PersistentContainer(std::string name, ManagedObjectModel model)
    : PersistentContainer(std::move(name), std::move(model), foundation::applicationDataDirectory()) {}

// model_ must stay declared before viewContext_: the context is built from a reference to that
// member.
PersistentContainer::PersistentContainer(std::string name, ManagedObjectModel model,
                                         std::filesystem::path directory)
    : name_(std::move(name)),
      model_(std::move(model)),
      directory_(std::move(directory)),
      viewContext_(std::make_unique<ManagedObjectContext>(model_)) {}

// Defined here, where ManagedObjectContext is complete, as unique_ptr needs that to delete it.
PersistentContainer::~PersistentContainer() = default;

std::filesystem::path PersistentContainer::storeURL() const { return directory_ / (name_ + ".sqlite"); }

bool PersistentContainer::isLoaded() const { return viewContext_->hasStore(); }

std::optional<StoreError> PersistentContainer::loadPersistentStores() {
    if (isLoaded()) return std::nullopt;
    // The name becomes a file name: keep it to one plain path component.
    if (name_.empty() || name_.find('/') != std::string::npos || name_ == "." || name_ == "..") {
        // "../x" would climb out of directory_, and "/x" would replace it in operator/.
        return StoreError{"The store name is not a file name", {{"name", name_}}};
    }
    std::optional<StoreError> error;
    auto connection = StoreConnection::open(storeURL(), model_, error);
    if (!connection) return error;
    viewContext_->attachStore(std::move(connection));
    return std::nullopt;
}

ManagedObjectContext& PersistentContainer::viewContext() { return *viewContext_; }

}  // namespace peregra::platform::objectstore
