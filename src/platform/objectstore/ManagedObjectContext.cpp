/*
 * Keeps objects in memory and rows in a SQLite file in step: fetches combine the file's rows with
 * changes not written yet, and a save writes those changes in one transaction. The context class
 * forwards to a shared ContextState, which holds three pending lists (inserted, updated, deleted)
 * and a registry of live objects by entity and row key. A fetch is checked against the model, run
 * as SQL and merged with the pending objects. A save validates, writes, commits and only then
 * empties the lists, so a failed one can be tried again. Fetching rows and writing changes need a
 * store attached first.
 */
#include "platform/objectstore/ManagedObjectContext.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "platform/objectstore/ContextState.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/Predicate.h"
#include "platform/objectstore/ProgrammingError.h"

namespace peregra::platform::objectstore {

namespace {

StoreError plainError(std::string description, UserInfo userInfo = {}) {
    return StoreError{std::move(description), std::move(userInfo)};
}

StoreError notLoaded() { return plainError("The store is not loaded"); }

// Negative, zero or positive as a sorts before, with or after b. Absent sorts first; texts by
// code point (std::string compares bytes as unsigned, and UTF-8 keeps code point order);
// doubles numerically with NaN below every number.
int compareValues(const AttributeValue& a, const AttributeValue& b) {
    // A fetch merges a list sorted with this function into one sorted by SQL's ORDER BY, so both
    // orders have to agree. SQLite also puts NULL before every other value; if the two differed,
    // merged rows would land in the wrong places.
    const bool aAbsent = std::holds_alternative<std::monostate>(a);
    const bool bAbsent = std::holds_alternative<std::monostate>(b);
    if (aAbsent || bAbsent) return aAbsent == bAbsent ? 0 : (aAbsent ? -1 : 1);
    if (const auto* aText = std::get_if<std::string>(&a)) {
        // The callers compare values of one attribute, so both sides have the same type here. A
        // text against a double would make std::get throw.
        const int order = aText->compare(std::get<std::string>(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const double x = std::get<double>(a);
    const double y = std::get<double>(b);
    // NaN compares false with every number, so without this line it would count as equal to all of
    // them and break the strict ordering std::sort requires. NaN against 3.0 gives -1, 3.0 against
    // NaN gives 1, and two NaNs give 0.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void bindValue(sqlite3_stmt* statement, int index, const AttributeValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_STATIC lets SQLite read the string in place, so the value has to stay alive and
        // unchanged until the statement has been stepped.
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (const auto* number = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement, index, *number);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

AttributeValue columnValue(sqlite3_stmt* statement, int column, AttributeType type) {
    // The column type is asked before the value is read, because reading it as another type may
    // convert it and leave the reported type undefined.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return {};
    if (type == AttributeType::Double) return sqlite3_column_double(statement, column);
    // The text is asked for before its byte count: sqlite3_column_text may convert the value, and
    // the count has to describe the converted bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Keeps the order of the remaining items. For `inserted` this matters, since an object's position
// there is its place among the unsaved objects of a fetch. The search is linear in the length of
// the list.
template <typename T>
void erase(std::vector<T>& list, const T& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// The list holds a strong reference, so an unsaved object survives until the save even when the
// caller drops the returned pointer. The object has no row key yet and is not in the registry; a
// successful save gives it the key.
std::shared_ptr<ManagedObject> ContextState::pend(std::shared_ptr<ManagedObject> object) {
    object->inserted_ = true;
    inserted.push_back(object);
    return object;
}

std::shared_ptr<ManagedObject> ContextState::insert(const std::shared_ptr<const EntityDescription>& entity) {
    return pend(std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self));
}

std::shared_ptr<ManagedObject> ContextState::insert(const std::shared_ptr<const EntityDescription>& entity,
                                                    std::vector<AttributeValue> values) {
    const auto& attributes = entity->attributes;
    // The sizes are compared first because the loop below reads values[i] for every attribute,
    // which would run past the end of a shorter list.
    if (values.size() != attributes.size()) {
        programmingError("entity " + entity->name + " has " + std::to_string(attributes.size()) +
                         " attributes, not " + std::to_string(values.size()));
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Absent fits either type, even for an attribute that is not optional; the save refuses
        // that case later, so an object may be completed step by step. A double given for a text
        // attribute does not fit and ends in "is no text".
        const bool fits =
            std::holds_alternative<std::monostate>(values[i]) ||
            (attributes[i].type == AttributeType::Text ? std::holds_alternative<std::string>(values[i])
                                                       : std::holds_alternative<double>(values[i]));
        if (!fits) {
            programmingError("attribute " + attributes[i].name + " of " + entity->name +
                             (attributes[i].type == AttributeType::Text ? " is no text" : " is no double"));
        }
    }
    return pend(std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self, std::move(values)));
}

void ContextState::remove(const std::shared_ptr<ManagedObject>& object) {
    // Null, an object of another context and one already detached from its context are ignored.
    // The weak link gives null once the state is gone, which also differs from `this`.
    if (!object || object->context_.lock().get() != this) return;
    if (object->inserted_) {
        // Never stored: forgetting it is all there is to do.
        object->inserted_ = false;
        object->context_.reset();
        erase(inserted, object);
        return;
    }
    // A second delete changes nothing, so `deleted` holds an object at most once.
    if (object->deleted_) return;
    // An object is in at most one pending list. Taking it out of `updated` saves a pointless
    // UPDATE before the DELETE and keeps a fetch from returning it as a pending object.
    if (object->updated_) {
        object->updated_ = false;
        erase(updated, object);
    }
    object->deleted_ = true;
    deleted.push_back(object);
}

namespace {

// SQLite hands a bound pointer back only to a reader that names the same type string, so the
// binding in readRows and the function below share this constant. It has to outlive the
// statements, as SQLite does not copy it.
constexpr const char* kPredicatePointer = "objectstore.Predicate";

// objectstore_matches(predicate, text): whether the text matches the predicate bound as a
// pointer, by the predicate's own Unicode folding, so that the file and the context agree.
void matchesFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* predicate =
        static_cast<const Predicate*>(sqlite3_value_pointer(arguments[0], kPredicatePointer));
    // A value that was not bound as a pointer of this type comes back as null. Both that and an
    // absent text count as no match, which agrees with pendingCandidates, where an absent text is
    // dropped too.
    if (!predicate || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    const auto length = static_cast<std::size_t>(sqlite3_value_bytes(arguments[1]));
    sqlite3_result_int(context, predicate->matchesText(std::string_view(text, length)) ? 1 : 0);
}

}  // namespace

// An object of a fetch with its place in the stored order: saved rows by key, then the unsaved
// inserts in the order they were made.
struct ContextState::Candidate {
    std::shared_ptr<ManagedObject> object;
    // Needed beside `order` because row keys and list positions overlap: a saved row with key 3
    // and the insert at position 3 are different places, and the saved one comes first.
    bool unsaved;
    std::int64_t order;
};

// A fetch request checked against the model.
struct ContextState::FetchPlan {
    std::shared_ptr<const EntityDescription> entity;
    // Both indexes point into the entity's attributes and equally into an object's values. Without
    // a sort index the rows are ordered by key alone.
    std::optional<std::size_t> sortIndex;
    std::optional<std::size_t> predicateIndex;
    bool ascending = true;
};

// Column 0 is the row key. With all columns, attribute i is in column i + 1; with `keysOnly`,
// column 1 is the sort attribute if there is one. For a sort by "name" that gives SELECT "_pk",
// "name", which lets faults be merged with pending objects without reading whole rows. The readers
// depend on this layout.
std::string ContextState::selectSql(const EntityDescription& entity, std::optional<std::size_t> sortIndex,
                                    bool ascending, std::optional<std::size_t> predicateIndex,
                                    bool keysOnly) {
    std::string sql = "SELECT \"_pk\"";
    if (!keysOnly) {
        for (const auto& attribute : entity.attributes) sql += ", " + quoted(attribute.name);
    } else if (sortIndex) {
        sql += ", " + quoted(entity.attributes[*sortIndex].name);
    }
    sql += " FROM " + quoted(entity.name);
    if (predicateIndex) {
        sql += " WHERE objectstore_matches(?1, " + quoted(entity.attributes[*predicateIndex].name) + ")";
    }
    sql += " ORDER BY ";
    if (sortIndex) sql += quoted(entity.attributes[*sortIndex].name) + (ascending ? " ASC, " : " DESC, ");
    // The key at the end makes the order total: rows with equal sort values come in ascending key
    // order, also when the sort itself is descending. The merge with pending objects breaks ties
    // the same way.
    return sql + "\"_pk\"";
}

// Describes how SQLite would run the query of a fetch that builds objects, with the steps joined
// by "; ". The text is empty without a store, for an unknown entity or when the statement cannot
// be prepared. Unlike a real fetch, an unknown sort key or predicate key is just left out of the
// query.
std::string ContextState::queryPlan(const FetchRequest& request) {
    auto entity = model.entity(request.entityName);
    if (!connection || !entity) return {};
    const auto sortIndex =
        request.sortDescriptor ? entity->attributeIndex(request.sortDescriptor->key) : std::nullopt;
    const auto predicateIndex =
        request.predicate ? entity->attributeIndex(request.predicate->key()) : std::nullopt;
    const bool ascending = !request.sortDescriptor || request.sortDescriptor->ascending;
    std::optional<StoreError> error;
    sqlite3_stmt* plan = connection->statement(
        "EXPLAIN QUERY PLAN " + selectSql(*entity, sortIndex, ascending, predicateIndex, false), error);
    if (!plan) return {};
    std::string text;
    // EXPLAIN QUERY PLAN only describes the query, so the predicate parameter needs no binding.
    // Column 3 holds the readable text of each step.
    while (sqlite3_step(plan) == SQLITE_ROW) {
        if (!text.empty()) text += "; ";
        text += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    }
    sqlite3_reset(plan);
    return text;
}

void ContextState::attach(std::unique_ptr<StoreConnection> store) {
    connection = std::move(store);
    if (!connection) return;
    // The function has to be registered on this connection before a SELECT with a predicate can be
    // prepared. SQLITE_DIRECTONLY keeps it out of triggers, views and other parts of the schema.
    // It takes two arguments, so the callback may read both without checking the count.
    sqlite3_create_function_v2(connection->handle(), "objectstore_matches", 2,
                               SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, matchesFunction, nullptr, nullptr,
                               nullptr);
    // In one transaction, so that a new file waits for the disk once for all of them; a file that
    // has them already is not written.
    connection->execute("BEGIN");
    for (const auto& entity : model.entities()) {
        for (const auto& attribute : entity->attributes) {
            if (!attribute.descendingIndex) continue;
            // An index only makes fetches faster: a store that cannot make one still works.
            connection->execute("CREATE INDEX IF NOT EXISTS " + quoted(entity->name + "_" + attribute.name) +
                                " ON " + quoted(entity->name) + " (" + quoted(attribute.name) + " DESC)");
        }
    }
    connection->execute("COMMIT");
}

// Null means that no live object stands for the row: the entity or key is not registered, or the
// registered object has already ended. It says nothing about whether the file has the row.
std::shared_ptr<ManagedObject> ContextState::registered(const EntityDescription& entity,
                                                        std::int64_t primaryKey) {
    auto rows = registry.find(&entity);
    if (rows == registry.end()) return nullptr;
    auto row = rows->second.find(primaryKey);
    return row == rows->second.end() ? nullptr : row->second.lock();
}

// An entity or key without an entry is left alone, so this may be called for a row that was never
// registered.
void ContextState::forget(const EntityDescription& entity, std::int64_t primaryKey) {
    auto rows = registry.find(&entity);
    if (rows == registry.end()) return;
    auto row = rows->second.find(primaryKey);
    // A row whose object still lives (another object took the key over) stays.
    if (row != rows->second.end() && row->second.expired()) rows->second.erase(row);
    // The buckets of a large fetch would stay otherwise.
    if (rows->second.empty()) registry.erase(rows);
}

// The file sorts and filters: the query orders by the sort key and then by row, as the context
// does, and filters with the predicate's own matching. Objects with unsaved changes are left out
// of the query's rows and judged by their values in the context instead, together with the
// unsaved inserts; the two sorted lists are then merged. Without `build` the saved rows stay
// faults (a key and no object) unless their object is alive anyway.
FetchedRows ContextState::fetchRows(const FetchRequest& request, bool build) {
    FetchedRows result;
    if (!connection) {
        result.error = notLoaded();
        return result;
    }
    FetchPlan plan;
    // The assignment is the test: an error ends the fetch with no rows, and an empty optional lets
    // it go on.
    if ((result.error = planFetch(request, plan))) return result;
    std::vector<Candidate> pending = pendingCandidates(plan, request);
    // The sort values of rows without an object, for merging with the pending ones.
    std::vector<AttributeValue> faultSortValues;
    // Sort values are kept aside only when the merge needs them. Built rows carry an object to
    // read from, a fetch without a sort key merges by row key, and with nothing pending there is
    // no merge at all.
    const bool mergeFaults = !build && plan.sortIndex && !pending.empty();
    if ((result.error = readRows(plan, request, build, mergeFaults, result.rows, faultSortValues))) {
        // A step can fail after some rows were read, so the partial list is dropped and the caller
        // gets an error without rows.
        result.rows.clear();
        return result;
    }
    if (!pending.empty()) {
        result.rows = mergePending(plan, std::move(pending), std::move(result.rows), faultSortValues);
    }
    return result;
}

std::optional<StoreError> ContextState::planFetch(const FetchRequest& request, FetchPlan& plan) const {
    auto entity = model.entity(request.entityName);
    if (!entity) return plainError("The fetch names an unknown entity", {{"entity", request.entityName}});
    if (request.sortDescriptor) {
        plan.sortIndex = entity->attributeIndex(request.sortDescriptor->key);
        if (!plan.sortIndex) {
            return plainError("The fetch sorts by an unknown attribute",
                              {{"entity", entity->name}, {"key", request.sortDescriptor->key}});
        }
    }
    if (request.predicate) {
        plan.predicateIndex = entity->attributeIndex(request.predicate->key());
        // The type is checked as well as the name, because the matching works on texts only.
        if (!plan.predicateIndex || entity->attributes[*plan.predicateIndex].type != AttributeType::Text) {
            return plainError("The fetch's predicate needs a text attribute of the entity",
                              {{"entity", entity->name}, {"predicate", request.predicate->description()}});
        }
    }
    plan.ascending = !request.sortDescriptor || request.sortDescriptor->ascending;
    // The entity is moved last, since the messages above still use it. After an error the plan has
    // no entity and must not be used.
    plan.entity = std::move(entity);
    return std::nullopt;
}

// The objects of the entity with unsaved changes and the unsaved inserts that the predicate lets
// through, unsorted.
std::vector<ContextState::Candidate> ContextState::pendingCandidates(const FetchPlan& plan,
                                                                     const FetchRequest& request) const {
    std::vector<Candidate> pending;
    for (const auto& object : updated) {
        // Entities are compared by pointer, not by name. An updated object stands for a saved row,
        // so it must have a key; reading an empty one would be undefined.
        if (object->entity_ == plan.entity) pending.push_back({object, false, *object->primaryKey_});
    }
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        if (inserted[i]->entity_ == plan.entity)
            pending.push_back({inserted[i], true, static_cast<std::int64_t>(i)});
    }
    if (plan.predicateIndex) {
        // The filter uses the values in memory. An object whose text was changed to match is thus
        // found although its row in the file does not match, and one changed away from the
        // predicate is left out.
        std::erase_if(pending, [&](const Candidate& candidate) {
            const auto* text = std::get_if<std::string>(&candidate.object->values_[*plan.predicateIndex]);
            return !text || !request.predicate->matchesText(*text);
        });
    }
    return pending;
}

// The saved rows in the file's order, leaving out those whose object has unsaved changes or is
// deleted. With `keepSortValues`, the sort value of every row goes to `sortValues`.
std::optional<StoreError> ContextState::readRows(const FetchPlan& plan, const FetchRequest& request,
                                                 bool build, bool keepSortValues,
                                                 std::vector<FetchedRow>& stored,
                                                 std::vector<AttributeValue>& sortValues) {
    const auto& entity = plan.entity;
    std::optional<StoreError> error;
    sqlite3_stmt* select = connection->statement(
        selectSql(*entity, plan.sortIndex, plan.ascending, plan.predicateIndex, !build), error);
    if (!select) {
        error->description = "The store could not fetch " + entity->name;
        return error;
    }
    if (plan.predicateIndex) {
        // Only the address is bound, so the request has to live until the statement has been
        // stepped through. The cast is needed for the signature; the function reads the predicate
        // as const.
        sqlite3_bind_pointer(select, 1, const_cast<Predicate*>(&*request.predicate), kPredicatePointer,
                             nullptr);
    }
    Rows& rows = registry[entity.get()];
    int status;
    while ((status = sqlite3_step(select)) == SQLITE_ROW) {
        const std::int64_t key = sqlite3_column_int64(select, 0);
        std::shared_ptr<ManagedObject> object;
        if (build) {
            // The slot is a weak reference, empty for a new key and possibly expired for a known
            // one. In both cases a new object is made and registered, which keeps one object per
            // row.
            auto& slot = rows[key];
            object = slot.lock();
            if (!object) {
                object = std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self);
                object->primaryKey_ = key;
                slot = object;
            } else if (object->updated_ || object->deleted_) {
                continue;  // judged by its values in the context
            }
            // This also runs for an object that was already alive and has no unsaved changes, so a
            // building fetch refreshes it with what the file holds now.
            for (std::size_t i = 0; i < entity->attributes.size(); ++i) {
                object->values_[i] = columnValue(select, static_cast<int>(i) + 1, entity->attributes[i].type);
            }
        } else if (auto found = rows.find(key); found != rows.end()) {
            // Faults are looked up with find, not with [], so a large fetch without objects adds
            // no entries to the registry.
            object = found->second.lock();
            if (object && (object->updated_ || object->deleted_)) continue;
        }
        // Skipped rows never get here, so sortValues[i] belongs to stored[i]. A live object's own
        // value is used where there is one.
        if (keepSortValues) {
            sortValues.push_back(object ? object->values_[*plan.sortIndex]
                                        : columnValue(select, 1, entity->attributes[*plan.sortIndex].type));
        }
        stored.push_back({key, std::move(object)});
    }
    // The loop also ends on a failure, and only SQLITE_DONE means that all rows were seen. The
    // message is taken before the reset, while the failed step is still the connection's latest
    // call.
    if (status != SQLITE_DONE) error = connection->lastError("The store could not fetch " + entity->name);
    sqlite3_reset(select);
    return error;
}

// The pending objects sorted into the saved rows. Sorted order: by the sort key in the requested
// direction, then saved rows by key before unsaved inserts in the order they were made. Rows that
// are faults are placed by `faultSortValues` (one per stored row), when there is a sort key.
std::vector<FetchedRow> ContextState::mergePending(const FetchPlan& plan, std::vector<Candidate> pending,
                                                   std::vector<FetchedRow> stored,
                                                   const std::vector<AttributeValue>& faultSortValues) {
    struct Position {
        const AttributeValue* sortValue;
        bool unsaved;
        std::int64_t order;
    };
    const auto& sortIndex = plan.sortIndex;
    const auto before = [&](const Position& a, const Position& b) {
        if (sortIndex) {
            const int order = compareValues(*a.sortValue, *b.sortValue);
            // Direction applies to the sort key alone; the tie rules below stay ascending, as in
            // the SQL.
            if (order != 0) return plan.ascending ? order < 0 : order > 0;
        }
        // True exactly when `a` is saved and `b` is not, so saved rows win a tie.
        if (a.unsaved != b.unsaved) return b.unsaved;
        return a.order < b.order;
    };
    const auto positionOf = [&](const Candidate& candidate) {
        return Position{sortIndex ? &candidate.object->values_[*sortIndex] : nullptr, candidate.unsaved,
                        candidate.order};
    };
    std::sort(pending.begin(), pending.end(),
              [&](const Candidate& a, const Candidate& b) { return before(positionOf(a), positionOf(b)); });
    std::vector<FetchedRow> merged;
    merged.reserve(stored.size() + pending.size());
    auto next = pending.begin();
    // An unsaved insert has no row key yet and gets 0 in its place; its object is what identifies
    // it.
    const auto takePending = [&] { merged.push_back({next->object->primaryKey_.value_or(0), next->object}); };
    // A merge of two sorted lists. Say the file gives key 1 "Ann" and key 4 "Cy", and pending are
    // key 2 "Bo" and an unsaved "Cy", sorted ascending. Key 1 goes first, "Bo" is taken before key
    // 4, and the unsaved "Cy" ties with key 4 but stays behind it, so the result is 1, 2, 4,
    // unsaved.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        Position position{nullptr, false, stored[i].primaryKey};
        if (sortIndex) {
            // No kept values means that the fetch built its objects, so each stored row has one to
            // read from.
            position.sortValue =
                faultSortValues.empty() ? &stored[i].object->values_[*sortIndex] : &faultSortValues[i];
        }
        for (; next != pending.end() && before(positionOf(*next), position); ++next) takePending();
        merged.push_back(std::move(stored[i]));
    }
    for (; next != pending.end(); ++next) takePending();
    return merged;
}

// Rows are built here, so each has an object to move out. After an error the list of objects is
// empty.
FetchResult ContextState::fetch(const FetchRequest& request) {
    FetchedRows rows = fetchRows(request, true);
    FetchResult result;
    result.error = std::move(rows.error);
    result.objects.reserve(rows.rows.size());
    for (auto& row : rows.rows) result.objects.push_back(std::move(row.object));
    return result;
}

// The statement must stand on a row with the key in column 0 and all attributes in the entity's
// order after it. The registry entry is overwritten, so callers first make sure that no live
// object stands for the key. The registry holds the object weakly: the returned pointer is what
// keeps it alive.
std::shared_ptr<ManagedObject> ContextState::readObject(
    const std::shared_ptr<const EntityDescription>& entity, sqlite3_stmt* select, std::int64_t primaryKey) {
    auto object = std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self);
    object->primaryKey_ = primaryKey;
    for (std::size_t i = 0; i < entity->attributes.size(); ++i) {
        object->values_[i] = columnValue(select, static_cast<int>(i) + 1, entity->attributes[i].type);
    }
    registry[entity.get()][primaryKey] = object;
    return object;
}

// Null covers several cases alike: no store, an unknown entity, no such row, or a failed read. A
// live object is returned without asking the file, with its unsaved changes and even if it is
// marked deleted.
std::shared_ptr<ManagedObject> ContextState::object(const std::string& entityName, std::int64_t primaryKey) {
    auto entity = model.entity(entityName);
    if (!connection || !entity) return nullptr;
    if (auto alive = registered(*entity, primaryKey)) return alive;
    std::string sql = "SELECT \"_pk\"";
    for (const auto& attribute : entity->attributes) sql += ", " + quoted(attribute.name);
    sql += " FROM " + quoted(entity->name) + " WHERE \"_pk\" = ?1";
    std::optional<StoreError> error;
    sqlite3_stmt* select = connection->statement(sql, error);
    if (!select) return nullptr;
    sqlite3_bind_int64(select, 1, primaryKey);
    std::shared_ptr<ManagedObject> object;
    if (sqlite3_step(select) == SQLITE_ROW) object = readObject(entity, select, primaryKey);
    sqlite3_reset(select);
    return object;
}

namespace {

// The most keys one read binds: well below SQLite's least limit on parameters (999).
constexpr std::size_t kMaxKeysPerRead = 512;

}  // namespace

void ContextState::buildObjects(const std::string& entityName, std::span<FetchedRow> rows) {
    auto entity = model.entity(entityName);
    if (!connection || !entity) return;
    // Pointers into the caller's span, so that the objects read later are put into the rows they
    // belong to.
    std::vector<FetchedRow*> faults;
    for (auto& row : rows) {
        if (row.object) continue;
        // A live object may hold changes that are not saved yet: the file's row would hide them.
        if ((row.object = registered(*entity, row.primaryKey))) continue;
        faults.push_back(&row);
    }
    const std::span<FetchedRow* const> all(faults);
    // Reads the faults in batches: 1200 of them become 512, 512 and 176. With no faults the loop
    // does not run and no statement is prepared.
    for (std::size_t from = 0; from < all.size(); from += kMaxKeysPerRead) {
        readFaults(entity, all.subspan(from, std::min(kMaxKeysPerRead, all.size() - from)));
    }
}

// One SELECT ... WHERE "_pk" IN (...) for the faults. The list of keys is as long as the next
// power of two, so that a handful of prepared statements serves every batch size; the parameters
// left over stay NULL, which matches no row.
void ContextState::readFaults(const std::shared_ptr<const EntityDescription>& entity,
                              std::span<FetchedRow* const> faults) {
    // Five faults give a width of 8 and 176 give 256. The largest batch, 512, is a power of two
    // itself, so rounding up never passes that limit.
    std::size_t width = 1;
    while (width < faults.size()) width *= 2;
    std::string sql = "SELECT \"_pk\"";
    for (const auto& attribute : entity->attributes) sql += ", " + quoted(attribute.name);
    sql += " FROM " + quoted(entity->name) + " WHERE \"_pk\" IN (";
    for (std::size_t i = 0; i < width; ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
    sql += ")";
    std::optional<StoreError> error;
    sqlite3_stmt* select = connection->statement(sql, error);
    if (!select) return;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        sqlite3_bind_int64(select, static_cast<int>(i) + 1, faults[i]->primaryKey);
    }
    // Holds the new objects until they are handed out. The registry's weak references alone would
    // let each one end right after it was read.
    std::unordered_map<std::int64_t, std::shared_ptr<ManagedObject>> read;
    read.reserve(faults.size());
    while (sqlite3_step(select) == SQLITE_ROW) {
        const std::int64_t key = sqlite3_column_int64(select, 0);
        read.emplace(key, readObject(entity, select, key));
    }
    sqlite3_reset(select);
    // The file returns rows in no particular order, so they are matched by key. Two faults with
    // the same key share one object, and a fault whose row was not found stays without one.
    for (FetchedRow* row : faults) {
        if (auto found = read.find(row->primaryKey); found != read.end()) row->object = found->second;
    }
}

// Reports the first problem found, inserts before updates. Deleted objects are not checked, since
// their values are not written.
std::optional<StoreError> ContextState::validatePending() const {
    for (const auto* list : {&inserted, &updated}) {
        for (const auto& object : *list) {
            const auto& attributes = object->entity_->attributes;
            for (std::size_t i = 0; i < attributes.size(); ++i) {
                const AttributeValue& value = object->values_[i];
                if (!attributes[i].optional && std::holds_alternative<std::monostate>(value)) {
                    return plainError("A required attribute has no value",
                                      {{"entity", object->entity_->name}, {"attribute", attributes[i].name}});
                }
                // SQLite would keep NaN as no value at all, so it is refused rather than lost.
                if (const auto* number = std::get_if<double>(&value); number && std::isnan(*number)) {
                    return plainError("A number attribute cannot hold NaN",
                                      {{"entity", object->entity_->name}, {"attribute", attributes[i].name}});
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<StoreError> ContextState::writePending() {
    std::optional<StoreError> error;
    // Returns true on failure, with `error` filled in. A statement that returns no rows ends in
    // SQLITE_DONE when it worked, and it is reset either way so that it can be bound and stepped
    // again.
    const auto stepFailed = [&](sqlite3_stmt* statement) {
        const bool failed = sqlite3_step(statement) != SQLITE_DONE;
        if (failed) error = connection->lastError("The store could not save the changes");
        sqlite3_reset(statement);
        return failed;
    };
    // One prepared insert per entity for the whole save. Values are bound without a copy: the
    // objects hold them, unchanged, until the step is done.
    const EntityDescription* insertEntity = nullptr;
    sqlite3_stmt* insert = nullptr;
    for (const auto& object : inserted) {
        const auto& entity = *object->entity_;
        // The statement is kept while the entity stays the same, so a run of objects of one entity
        // asks for it once. Alternating entities ask for it at each change.
        if (&entity != insertEntity) {
            std::string sql = "INSERT INTO " + quoted(entity.name) + " (";
            std::string values;
            for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
                sql += (i ? ", " : "") + quoted(entity.attributes[i].name);
                values += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            sql += ") VALUES (" + values + ")";
            // SQLite does not accept empty column and value lists, so an entity without attributes
            // needs this form.
            if (entity.attributes.empty()) sql = "INSERT INTO " + quoted(entity.name) + " DEFAULT VALUES";
            insert = connection->statement(sql, error);
            if (!insert) return error;
            insertEntity = &entity;
        }
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            bindValue(insert, static_cast<int>(i) + 1, object->values_[i]);
        }
        if (stepFailed(insert)) return error;
        // Read right after its insert, because the next insert on the connection replaces it. If a
        // later step fails, save takes these keys away again.
        object->primaryKey_ = sqlite3_last_insert_rowid(connection->handle());
    }
    for (const auto& object : updated) {
        const auto& entity = *object->entity_;
        std::string sql = "UPDATE " + quoted(entity.name) + " SET ";
        std::vector<std::size_t> columns;
        // Only changed attributes are written. With attributes a, b and c and bits 0 and 2 set,
        // `columns` is {0, 2} and the statement sets "a" = ?1 and "c" = ?2 where "_pk" = ?3.
        // Parameters are numbered by position in `columns`, not by attribute.
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            if (!(object->changed_ & (std::uint64_t{1} << i))) continue;
            columns.push_back(i);
            sql += (columns.size() > 1 ? ", " : "") + quoted(entity.attributes[i].name) + " = ?" +
                   std::to_string(columns.size());
        }
        // A SET without columns would be a syntax error, and there is nothing to write.
        if (columns.empty()) continue;
        sql += " WHERE \"_pk\" = ?" + std::to_string(columns.size() + 1);
        sqlite3_stmt* statement = connection->statement(sql, error);
        if (!statement) return error;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            bindValue(statement, static_cast<int>(i) + 1, object->values_[columns[i]]);
        }
        sqlite3_bind_int64(statement, static_cast<int>(columns.size()) + 1, *object->primaryKey_);
        if (stepFailed(statement)) return error;
    }
    const EntityDescription* deleteEntity = nullptr;
    sqlite3_stmt* remove = nullptr;
    for (const auto& object : deleted) {
        if (object->entity_.get() != deleteEntity) {
            remove = connection->statement(
                "DELETE FROM " + quoted(object->entity_->name) + " WHERE \"_pk\" = ?1", error);
            if (!remove) return error;
            deleteEntity = object->entity_.get();
        }
        sqlite3_bind_int64(remove, 1, *object->primaryKey_);
        if (stepFailed(remove)) return error;
    }
    return std::nullopt;
}

// May run only after the commit, as it drops all that a retry would need. It requires every
// inserted object to have the key that writePending gave it.
void ContextState::finishSave() {
    Rows* rows = nullptr;
    const EntityDescription* rowsEntity = nullptr;
    // Remembers the last entity's rows, so that a run of objects of one entity looks them up once.
    const auto rowsOf = [&](const EntityDescription* entity) -> Rows& {
        if (entity != rowsEntity) {
            rows = &registry[entity];
            rowsEntity = entity;
        }
        return *rows;
    };
    for (const auto& object : inserted) {
        object->inserted_ = false;
        // An object that only this list holds ends with it: registering it would be undone at once.
        if (object.use_count() > 1) rowsOf(object->entity_.get())[*object->primaryKey_] = object;
    }
    for (const auto& object : updated) {
        object->updated_ = false;
        object->changed_ = 0;
    }
    // The object is detached from the context, so deleting it again does nothing. Its key is reset
    // last because the registry entry is erased by it.
    for (const auto& object : deleted) {
        object->deleted_ = false;
        object->context_.reset();
        rowsOf(object->entity_.get()).erase(*object->primaryKey_);
        object->primaryKey_.reset();
    }
    // Drops the lists' strong references. Objects that nobody else holds end here, with their
    // flags already settled.
    inserted.clear();
    updated.clear();
    deleted.clear();
}

std::optional<StoreError> ContextState::save() {
    // Comes before the store check, so saving without changes succeeds even when no store is
    // attached.
    if (inserted.empty() && updated.empty() && deleted.empty()) return std::nullopt;
    if (!connection) return notLoaded();
    // Done before the transaction starts, so a refused save touches neither the file nor the
    // pending lists.
    if (auto invalid = validatePending()) return invalid;

    // IMMEDIATE takes the write lock at once, so a file locked by another writer is noticed here
    // and not halfway through the changes.
    if (auto failed = connection->execute("BEGIN IMMEDIATE")) {
        failed->description = "The store could not save the changes";
        return failed;
    }
    std::optional<StoreError> error = writePending();
    if (!error) {
        error = connection->execute("COMMIT");
        if (error) error->description = "The store could not save the changes";
    }
    // Covers a failed write and a failed commit alike. The lists, flags and changed bits are
    // untouched so far, so the next save writes the same changes again.
    if (error) {
        connection->execute("ROLLBACK");
        // Nothing reached the file: the inserts are pending again, without rows.
        for (const auto& object : inserted) object->primaryKey_.reset();
        return error;
    }
    finishSave();
    return std::nullopt;
}

ManagedObjectContext::ManagedObjectContext(const ManagedObjectModel& model)
    : state_(std::make_shared<ContextState>(model)) {
    // Set after make_shared, because no shared pointer to the state exists while it is being
    // constructed. Each new object gets `self` as its link to the context, and remove compares
    // against that link.
    state_->self = state_;
}

ManagedObjectContext::~ManagedObjectContext() = default;

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName) {
    auto entity = state_->model.entity(entityName);
    // The next line uses the entity without a check and relies on programmingError not returning.
    if (!entity) programmingError("the model has no entity " + std::string(entityName));
    return state_->insert(entity);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName,
                                                                     std::vector<AttributeValue> values) {
    auto entity = state_->model.entity(entityName);
    if (!entity) programmingError("the model has no entity " + std::string(entityName));
    return state_->insert(entity, std::move(values));
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    state_->remove(object);
}

bool ManagedObjectContext::hasChanges() const {
    return !state_->inserted.empty() || !state_->updated.empty() || !state_->deleted.empty();
}

std::optional<StoreError> ManagedObjectContext::save() { return state_->save(); }

FetchResult ManagedObjectContext::fetch(const FetchRequest& request) { return state_->fetch(request); }

// Gives the saved rows as keys, with an object only where one is alive already. buildObjects can
// then fill in the part of the rows that is needed.
FetchedRows ManagedObjectContext::fetchRows(const FetchRequest& request) {
    return state_->fetchRows(request, false);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::object(const std::string& entityName,
                                                            std::int64_t primaryKey) {
    return state_->object(entityName, primaryKey);
}

void ManagedObjectContext::buildObjects(const std::string& entityName, std::span<FetchedRow> rows) {
    state_->buildObjects(entityName, rows);
}

std::string ManagedObjectContext::queryPlan(const FetchRequest& request) const {
    return state_->queryPlan(request);
}

MergePolicy ManagedObjectContext::mergePolicy() const { return state_->mergePolicy; }

void ManagedObjectContext::setMergePolicy(MergePolicy policy) { state_->mergePolicy = policy; }

// Hands over ownership of the connection. Null is accepted and leaves the context without a store.
void ManagedObjectContext::attachStore(std::unique_ptr<StoreConnection> connection) {
    state_->attach(std::move(connection));
}

bool ManagedObjectContext::hasStore() const { return state_->connection != nullptr; }

}  // namespace peregra::platform::objectstore
