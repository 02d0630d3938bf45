/*
 * Runs a fetch through the context and serves the result by index path in one of two modes. With a
 * batch size, performFetch keeps rows in rows_, and the accessors have the context fill in their
 * objects later; without one, objects_ is filled at once. The count in sections_ bounds each
 * lookup by index path, so performFetch has to succeed before objectAtIndexPath finds anything.
 */
#include "platform/objectstore/FetchedResultsController.h"

#include <algorithm>
#include <span>

#include "platform/objectstore/ManagedObjectContext.h"

namespace peregra::platform::objectstore {

FetchedResultsController::FetchedResultsController(FetchRequest request, ManagedObjectContext& context)
    : request_(std::move(request)), context_(context) {}

std::optional<StoreError> FetchedResultsController::performFetch() {
    if (!request_.sortDescriptor) {
        return StoreError{"A result list needs a sort descriptor", {{"entity", request_.entityName}}};
    }
    if (batched()) {
        FetchedRows result = context_.fetchRows(request_);
        if (!result.ok()) return result.error;
        rows_ = std::move(result.rows);
        // In batched mode objects_ only caches what fetchedObjects collected. Left in place, a
        // list of the same length would pass the size test there and be returned for the new rows.
        objects_.clear();
        sections_.assign(1, SectionInfo{rows_.size()});
        return std::nullopt;
    }
    FetchResult result = context_.fetch(request_);
    if (!result.ok()) return result.error;
    objects_ = std::move(result.objects);
    sections_.assign(1, SectionInfo{objects_.size()});
    return std::nullopt;
}

void FetchedResultsController::build(std::size_t from, std::size_t to) const {
    context_.buildObjects(request_.entityName, std::span(rows_).subspan(from, to - from));
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(IndexPath indexPath) const {
    const std::size_t count = sections_.empty() ? 0 : sections_[0].numberOfObjects;
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= count) {
        return nullptr;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!batched()) return objects_[row];
    if (!rows_[row].object) {
        const std::size_t batch = request_.fetchBatchSize;
        // Rounds down to the first row of the batch: with a batch size of 20, row 47 gives start
        // 40 and builds rows 40 to 59, or fewer at the end of the list.
        const std::size_t start = row - row % batch;
        build(start, std::min(start + batch, rows_.size()));
    }
    // A row whose object is still null after the build is tried again on the next call.
    return rows_[row].object;
}

const std::vector<std::shared_ptr<ManagedObject>>& FetchedResultsController::fetchedObjects() const {
    if (batched() && objects_.size() != rows_.size()) {
        // Batch by batch, as scrolling through the list would read them.
        const std::size_t batch = request_.fetchBatchSize;
        for (std::size_t start = 0; start < rows_.size(); start += batch) {
            build(start, std::min(start + batch, rows_.size()));
        }
        objects_.clear();
        objects_.reserve(rows_.size());
        for (const auto& row : rows_) objects_.push_back(row.object);
    }
    return objects_;
}

std::size_t FetchedResultsController::numberOfBuiltObjects() const {
    if (!batched()) return objects_.size();
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [](const FetchedRow& row) { return row.object != nullptr; }));
}

}  // namespace peregra::platform::objectstore
