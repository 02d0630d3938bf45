#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/ManagedObjectModel.h"
#include "platform/objectstore/StoreConnection.h"

struct sqlite3_stmt;

namespace peregra::platform::objectstore {

class ManagedObject;
struct EntityDescription;
struct FetchRequest;

// The state behind a context, shared with its objects (which hold it weakly, so an object that
// outlives its container just stops recording changes). Internal to the object store.
struct ContextState {
    explicit ContextState(ManagedObjectModel objectModel) : model(std::move(objectModel)) {}

    ManagedObjectModel model;
    std::unique_ptr<StoreConnection> connection;
    MergePolicy mergePolicy = MergePolicy::None;

    // Pending changes, strongly held so that nothing pending is lost when callers let go.
    std::vector<std::shared_ptr<ManagedObject>> inserted;
    std::vector<std::shared_ptr<ManagedObject>> updated;
    std::vector<std::shared_ptr<ManagedObject>> deleted;
    // Saved objects by entity and row, weakly held: the same row gives the same object. An object
    // leaves when the last holder lets go (see ~ManagedObject).
    using Rows = std::unordered_map<std::int64_t, std::weak_ptr<ManagedObject>>;
    std::unordered_map<const EntityDescription*, Rows> registry;

    std::weak_ptr<ContextState> self;

    // Takes the open store: registers the SQL function that fetches filter with and makes the
    // indexes that the model asks for.
    void attach(std::unique_ptr<StoreConnection> store);
    void recordUpdate(ManagedObject& object);
    std::shared_ptr<ManagedObject> registered(const EntityDescription& entity, std::int64_t primaryKey);
    void forget(const EntityDescription& entity, std::int64_t primaryKey);
    std::shared_ptr<ManagedObject> insert(const std::shared_ptr<const EntityDescription>& entity);
    std::shared_ptr<ManagedObject> insert(const std::shared_ptr<const EntityDescription>& entity,
                                          std::vector<AttributeValue> values);
    void remove(const std::shared_ptr<ManagedObject>& object);
    FetchedRows fetchRows(const FetchRequest& request, bool build);
    FetchResult fetch(const FetchRequest& request);
    std::shared_ptr<ManagedObject> object(const std::string& entityName, std::int64_t primaryKey);
    void buildObjects(const std::string& entityName, std::span<FetchedRow> rows);
    std::string queryPlan(const FetchRequest& request);
    std::optional<StoreError> save();

private:
    struct Candidate;
    struct FetchPlan;

    static std::string selectSql(const EntityDescription& entity, std::optional<std::size_t> sortIndex,
                                 bool ascending, std::optional<std::size_t> predicateIndex, bool keysOnly);
    // The steps of a fetch: the request checked against the model, the context's unsaved objects
    // that it selects, the saved rows the file holds for it, and the two merged in sorted order.
    std::optional<StoreError> planFetch(const FetchRequest& request, FetchPlan& plan) const;
    std::vector<Candidate> pendingCandidates(const FetchPlan& plan, const FetchRequest& request) const;
    std::optional<StoreError> readRows(const FetchPlan& plan, const FetchRequest& request, bool build,
                                       bool keepSortValues, std::vector<FetchedRow>& stored,
                                       std::vector<AttributeValue>& sortValues);
    static std::vector<FetchedRow> mergePending(const FetchPlan& plan, std::vector<Candidate> pending,
                                                std::vector<FetchedRow> stored,
                                                const std::vector<AttributeValue>& faultSortValues);
    std::shared_ptr<ManagedObject> pend(std::shared_ptr<ManagedObject> object);
    // A saved row's object with the values of the statement's current row (key first, then the
    // attributes), registered.
    std::shared_ptr<ManagedObject> readObject(const std::shared_ptr<const EntityDescription>& entity,
                                              sqlite3_stmt* select, std::int64_t primaryKey);
    void readFaults(const std::shared_ptr<const EntityDescription>& entity,
                    std::span<FetchedRow* const> faults);
    std::optional<StoreError> validatePending() const;
    std::optional<StoreError> writePending();
    void finishSave();
};

}  // namespace peregra::platform::objectstore
