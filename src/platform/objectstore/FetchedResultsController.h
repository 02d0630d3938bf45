#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/objectstore/FetchRequest.h"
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
// selects. It reads the context only in performFetch, so after changes the caller fetches again.
// The context must outlive the controller.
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
    const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const { return objects_; }

private:
    FetchRequest request_;
    ManagedObjectContext& context_;
    std::vector<SectionInfo> sections_;
    std::vector<std::shared_ptr<ManagedObject>> objects_;
};

}  // namespace peregra::platform::objectstore
