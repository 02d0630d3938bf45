#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/StoreError.h"

namespace peregra::platform::objectstore {

class ManagedObject;
class ManagedObjectContext;

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath&) const = default;
};

struct SectionInfo {
    std::size_t numberOfObjects = 0;
};

// A sorted result list over a context: one section holding every object that the request
// selects. It reads the context's selection only in performFetch, so after changes the caller
// fetches again. With a batch size in the request, the objects are faults until asked for: a
// list over 100,000 rows holds their keys and the batches that were shown; an object whose row was
// deleted and saved in the meantime comes back null. The context must outlive the controller.
class FetchedResultsController {
public:
    // The request must carry a sort descriptor; performFetch refuses one without.
    FetchedResultsController(FetchRequest request, ManagedObjectContext& context);

    // On failure the list keeps what the previous fetch found.
    std::optional<StoreError> performFetch();

    const FetchRequest& fetchRequest() const { return request_; }
    // Empty before the first successful fetch, then exactly one section.
    const std::vector<SectionInfo>& sections() const { return sections_; }
    // Null when the index path is outside the list.
    std::shared_ptr<ManagedObject> objectAtIndexPath(IndexPath indexPath) const;
    // Every object, in list order (all faults are read first).
    const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const;
    // How many of the listed objects have been built so far; the others are faults.
    std::size_t numberOfBuiltObjects() const;

private:
    bool batched() const { return request_.fetchBatchSize > 0; }
    void build(std::size_t from, std::size_t to) const;

    FetchRequest request_;
    ManagedObjectContext& context_;
    std::vector<SectionInfo> sections_;
    // Batched: the rows, their objects built on demand. Otherwise the objects themselves.
    mutable std::vector<FetchedRow> rows_;
    mutable std::vector<std::shared_ptr<ManagedObject>> objects_;
};

}  // namespace peregra::platform::objectstore
