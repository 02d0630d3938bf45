#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/StoreError.h"

namespace peregra::platform::objectstore {

class ManagedObjectModel;
struct ContextState;
struct FetchRequest;
class StoreConnection;

// How a save treats a property that the context and the store disagree on. A save writes only
// the properties that the context changed, so under MergeByPropertyObjectTrump the context's
// value wins property by property and the store keeps the rest. The store has one context per
// file and no other writer is expected, so None behaves the same today; the setting records the
// policy that callers rely on.
enum class MergePolicy { None, MergeByPropertyObjectTrump };

// One row of a fetch: its key in the file and its object, which stays null (a fault) until it is
// asked for, unless the object is alive anyway. An unsaved insert has no key and always an object.
struct FetchedRow {
    std::int64_t primaryKey = 0;
    std::shared_ptr<ManagedObject> object;
};

struct FetchedRows {
    std::vector<FetchedRow> rows;
    std::optional<StoreError> error;
    bool ok() const { return !error.has_value(); }
};

struct FetchResult {
    std::vector<std::shared_ptr<ManagedObject>> objects;
    std::optional<StoreError> error;
    bool ok() const { return !error.has_value(); }
};

// The main context of a container: a scratch pad of objects over the store. Inserts, changes and
// deletes stay here, visible to this context's fetches, until save() writes them all in one
// transaction. Main thread only.
class ManagedObjectContext {
public:
    explicit ManagedObjectContext(const ManagedObjectModel& model);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    // A new object of the entity with every attribute absent (or at its default), pending until
    // saved. An entity missing from the model is a programming error and ends the process.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);
    // A new object of the entity holding `values`, one per attribute in the entity's order, taken
    // over as they are: many objects are inserted without a copy or a name lookup per value. A
    // count or a value type that does not fit the entity is a programming error, as above.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName,
                                                   std::vector<AttributeValue> values);
    // Marks the object deleted (an unsaved insert is simply dropped). Fetches no longer return it.
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    bool hasChanges() const;
    // Writes every pending change in one transaction. Does nothing (touches no file) when there
    // are no changes. On failure the transaction is rolled back, the changes stay pending and the
    // error says why.
    std::optional<StoreError> save();

    FetchResult fetch(const FetchRequest& request);
    // The same selection and order as fetch, with the saved rows left as faults: for lists that
    // build only the objects they are asked for.
    FetchedRows fetchRows(const FetchRequest& request);
    // The object of a saved row, read from the file unless it is alive; null when the row is gone.
    std::shared_ptr<ManagedObject> object(const std::string& entityName, std::int64_t primaryKey);
    // Builds the objects of the faults among `rows` (rows of a fetch of that entity) with one read
    // of the file for all of them. An object alive in the context is taken as it is, unsaved
    // changes included; a row gone from the file stays a fault. The rows keep their order.
    void buildObjects(const std::string& entityName, std::span<FetchedRow> rows);
    // How SQLite runs the query of that fetch (the lines of EXPLAIN QUERY PLAN joined with "; "),
    // to check that it sorts and filters by an index; empty when there is no such query.
    std::string queryPlan(const FetchRequest& request) const;

    MergePolicy mergePolicy() const;
    void setMergePolicy(MergePolicy policy);

    // Used by the container once the store file is open.
    void attachStore(std::unique_ptr<StoreConnection> connection);
    bool hasStore() const;

private:
    std::shared_ptr<ContextState> state_;
};

}  // namespace peregra::platform::objectstore
