#pragma once

// The store benchmarks' shared set-up: a temporary directory of the process, and the real store
// opened in a directory of the benchmark's choice.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "store/CoreDataManager.h"
#include "store/StoreModel.h"

namespace peregra::bench {

// "<temp>/peregra-bench-<name>-<pid>", made if missing; the benchmark removes it at its end.
inline std::filesystem::path benchDirectory(const std::string& name) {
    auto path =
        std::filesystem::temp_directory_path() / ("peregra-bench-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
}

// The application's store in `directory`, opened at the first use; a store that cannot be opened
// ends the benchmark.
class BenchContainer : public platform::objectstore::PersistentContainerProvider {
public:
    explicit BenchContainer(std::filesystem::path directory) : directory_(std::move(directory)) {}
    platform::objectstore::PersistentContainer& persistentContainer() override {
        if (!container_) {
            container_ = std::make_unique<platform::objectstore::PersistentContainer>(
                kStoreName, makeStoreModel(), directory_);
            if (auto error = container_->loadPersistentStores()) std::abort();
        }
        return *container_;
    }

private:
    std::filesystem::path directory_;
    std::unique_ptr<platform::objectstore::PersistentContainer> container_;
};

}  // namespace peregra::bench
