#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/objectstore/ManagedObjectModel.h"
#include "platform/objectstore/StoreError.h"

namespace peregra::platform::objectstore {

class ManagedObjectContext;

// A named store on disk: the SQLite file "<name>.sqlite" in a directory (the application data
// directory unless one is given), with its model and its one main context. Nothing is written
// before loadPersistentStores; changes in the context that were never saved are lost when the
// container goes.
class PersistentContainer {
public:
    PersistentContainer(std::string name, ManagedObjectModel model);
    PersistentContainer(std::string name, ManagedObjectModel model, std::filesystem::path directory);
    ~PersistentContainer();
    PersistentContainer(const PersistentContainer&) = delete;
    PersistentContainer& operator=(const PersistentContainer&) = delete;

    // Opens the store file, creating the directory, the file and its tables when missing.
    // Synchronous. Reports why when the file cannot be opened or is no compatible store (a
    // file of another kind, a directory in its place, an unwritable directory or file, a store
    // whose stored attributes differ from the model's); it never throws. Entities new to the
    // model get their tables. Loading again after success does nothing.
    std::optional<StoreError> loadPersistentStores();
    bool isLoaded() const;

    // The main context. Usable before loading, but fetches and saves then fail.
    ManagedObjectContext& viewContext();

    const std::string& name() const { return name_; }
    const ManagedObjectModel& managedObjectModel() const { return model_; }
    // The store file: "<name>.sqlite" in the directory.
    std::filesystem::path storeURL() const;

private:
    std::string name_;
    ManagedObjectModel model_;
    std::filesystem::path directory_;
    std::unique_ptr<ManagedObjectContext> viewContext_;
};

}  // namespace peregra::platform::objectstore
