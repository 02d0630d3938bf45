/*
 * Supplies the store fixtures for tests that work on one entity, Item, kept in a SQLite file. A
 * test opens the store, inserts items into the container's view context, saves, fetches with a
 * request built here, and compares the titles as plain strings. One ItemStore keeps one directory
 * for its whole life, so containers opened from it one after another meet the same file.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/ManagedObjectModel.h"
#include "platform/objectstore/PersistentContainer.h"
#include "support/TempDir.h"

namespace peregra::test {

namespace os = platform::objectstore;

// A model of one entity "Item" with every kind of attribute.
inline os::ManagedObjectModel itemModel() {
    os::ManagedObjectModel model;
    // The order of the attributes is the order in which a whole list of values is given to
    // insertNewObject: title, note, score, weight.
    model.addEntity({"Item",
                     {os::AttributeDescription::text("title"), os::AttributeDescription::text("note"),
                      os::AttributeDescription::requiredDouble("score", -1),
                      os::AttributeDescription::optionalDouble("weight")}});
    return model;
}

// A container "Items" in a fresh directory, opened again on demand (a later run of the program).
class ItemStore {
public:
    std::unique_ptr<os::PersistentContainer> open(os::ManagedObjectModel model = itemModel()) {
        auto container = std::make_unique<os::PersistentContainer>("Items", std::move(model), dir.path());
        // A failed load is recorded as a test failure but does not stop the test, and the
        // container is returned all the same.
        if (auto error = container->loadPersistentStores()) {
            ADD_FAILURE() << "load failed: " << error->description << " " << error->userInfoDescription();
        }
        return container;
    }
    std::filesystem::path file() const { return dir.file("Items.sqlite"); }

    TempDir dir;
};

inline std::shared_ptr<os::ManagedObject> insertItem(os::ManagedObjectContext& context,
                                                     std::optional<std::string> title, double score = 0) {
    auto item = context.insertNewObject("Item");
    item->setText("title", std::move(title));
    // The helper's own default is 0, so an item made without a score has 0 here and not the
    // model's -1.
    item->setNumber("score", score);
    return item;
}

inline os::FetchRequest itemsBy(std::string key, bool ascending = true,
                                std::optional<os::Predicate> predicate = std::nullopt) {
    return os::FetchRequest{"Item", os::SortDescriptor{std::move(key), ascending}, std::move(predicate)};
}

// Titles of a fetch, "<absent>" for an absent one.
inline std::vector<std::string> titles(const std::vector<std::shared_ptr<os::ManagedObject>>& objects) {
    std::vector<std::string> result;
    for (const auto& object : objects) result.push_back(object->text("title").value_or("<absent>"));
    return result;
}

}  // namespace peregra::test
