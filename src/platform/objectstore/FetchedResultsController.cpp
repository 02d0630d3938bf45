#include "platform/objectstore/FetchedResultsController.h"

#include "platform/objectstore/ManagedObjectContext.h"

namespace peregra::platform::objectstore {

FetchedResultsController::FetchedResultsController(FetchRequest request, ManagedObjectContext& context)
    : request_(std::move(request)), context_(context) {}

std::optional<StoreError> FetchedResultsController::performFetch() {
    if (!request_.sortDescriptor) {
        return StoreError{"A result list needs a sort descriptor", {{"entity", request_.entityName}}};
    }
    FetchResult result = context_.fetch(request_);
    if (!result.ok()) return result.error;
    objects_ = std::move(result.objects);
    sections_.assign(1, SectionInfo{objects_.size()});
    return std::nullopt;
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(IndexPath indexPath) const {
    if (indexPath.section != 0 || sections_.empty() || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= objects_.size()) {
        return nullptr;
    }
    return objects_[static_cast<std::size_t>(indexPath.row)];
}

}  // namespace peregra::platform::objectstore
