#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "store/CoreDataManager.h"
#include "store/StoreModel.h"

namespace peregra::test {

namespace os = platform::objectstore;

// The owner of the store "Model" in the test's data directory, opened on first use the way the
// application delegate opens it.
class StoreTestContainer : public os::PersistentContainerProvider {
public:
    os::PersistentContainer& persistentContainer() override {
        if (!container_) {
            container_ = std::make_unique<os::PersistentContainer>(kStoreName, makeStoreModel());
            if (auto error = container_->loadPersistentStores()) {
                ADD_FAILURE() << error->description << " " << error->userInfoDescription();
            }
        }
        return *container_;
    }

private:
    std::unique_ptr<os::PersistentContainer> container_;
};

// The store manager is one per process, so its container is too: handed over by the first test
// and emptied before each one.
class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { manager().usePersistentContainer(&testContainer()); }

    void SetUp() override {
        for (const char* entity : {"PlaceModel", "TagModel"}) {
            for (const auto& object : context().fetch(os::FetchRequest{entity, {}, {}}).objects) {
                context().deleteObject(object);
            }
        }
        ASSERT_FALSE(context().save().has_value());
    }

    static CoreDataManager& manager() { return CoreDataManager::shared(); }
    static os::ManagedObjectContext& context() { return manager().managedObjectContext(); }
    static StoreTestContainer& testContainer() {
        static StoreTestContainer holder;
        return holder;
    }
    static os::PersistentContainer& container() { return testContainer().persistentContainer(); }
    static std::vector<std::shared_ptr<os::ManagedObject>> all(const char* entity) {
        auto result = context().fetch(os::FetchRequest{entity, {}, {}});
        EXPECT_TRUE(result.ok());
        return result.objects;
    }
};

}  // namespace peregra::test
