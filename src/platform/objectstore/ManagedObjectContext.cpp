#include "platform/objectstore/ManagedObjectContext.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "platform/objectstore/ContextState.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObject.h"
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
    const bool aAbsent = std::holds_alternative<std::monostate>(a);
    const bool bAbsent = std::holds_alternative<std::monostate>(b);
    if (aAbsent || bAbsent) return aAbsent == bAbsent ? 0 : (aAbsent ? -1 : 1);
    if (const auto* aText = std::get_if<std::string>(&a)) {
        const int order = aText->compare(std::get<std::string>(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const double x = std::get<double>(a);
    const double y = std::get<double>(b);
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void bindValue(sqlite3_stmt* statement, int index, const AttributeValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else if (const auto* number = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement, index, *number);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

AttributeValue columnValue(sqlite3_stmt* statement, int column, AttributeType type) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return {};
    if (type == AttributeType::Double) return sqlite3_column_double(statement, column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

template <typename T>
void erase(std::vector<T>& list, const T& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

std::shared_ptr<ManagedObject> ContextState::insert(const std::shared_ptr<const EntityDescription>& entity) {
    auto object = std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self);
    object->inserted_ = true;
    inserted.push_back(object);
    return object;
}

void ContextState::remove(const std::shared_ptr<ManagedObject>& object) {
    if (!object || object->context_.lock().get() != this) return;
    if (object->inserted_) {
        // Never stored: forgetting it is all there is to do.
        object->inserted_ = false;
        object->context_.reset();
        erase(inserted, object);
        return;
    }
    if (object->deleted_) return;
    if (object->updated_) {
        object->updated_ = false;
        erase(updated, object);
    }
    object->deleted_ = true;
    deleted.push_back(object);
}

FetchResult ContextState::fetch(const FetchRequest& request) {
    FetchResult result;
    if (!connection) {
        result.error = notLoaded();
        return result;
    }
    auto entity = model.entity(request.entityName);
    if (!entity) {
        result.error = plainError("The fetch names an unknown entity", {{"entity", request.entityName}});
        return result;
    }
    std::optional<std::size_t> sortIndex;
    if (request.sortDescriptor) {
        sortIndex = entity->attributeIndex(request.sortDescriptor->key);
        if (!sortIndex) {
            result.error = plainError("The fetch sorts by an unknown attribute",
                                      {{"entity", entity->name}, {"key", request.sortDescriptor->key}});
            return result;
        }
    }
    std::optional<std::size_t> predicateIndex;
    if (request.predicate) {
        predicateIndex = entity->attributeIndex(request.predicate->key());
        if (!predicateIndex || entity->attributes[*predicateIndex].type != AttributeType::Text) {
            result.error =
                plainError("The fetch's predicate needs a text attribute of the entity",
                           {{"entity", entity->name}, {"predicate", request.predicate->description()}});
            return result;
        }
    }

    std::string sql = "SELECT \"_pk\"";
    for (const auto& attribute : entity->attributes) sql += ", " + quoted(attribute.name);
    sql += " FROM " + quoted(entity->name) + " ORDER BY \"_pk\"";
    std::optional<StoreError> error;
    sqlite3_stmt* select = connection->statement(sql, error);
    if (!select) {
        error->description = "The store could not fetch " + entity->name;
        result.error = std::move(error);
        return result;
    }

    auto& rows = registry[entity->name];
    std::vector<std::shared_ptr<ManagedObject>> candidates;
    int status;
    while ((status = sqlite3_step(select)) == SQLITE_ROW) {
        const std::int64_t key = sqlite3_column_int64(select, 0);
        std::shared_ptr<ManagedObject> object = rows[key].lock();
        const bool fresh = !object;
        if (fresh) {
            object = std::make_shared<ManagedObject>(ManagedObject::Token{}, entity, self);
            object->primaryKey_ = key;
            rows[key] = object;
        }
        // An object with pending changes keeps its own values; the others show the file's.
        if (fresh || (!object->updated_ && !object->deleted_)) {
            for (std::size_t i = 0; i < entity->attributes.size(); ++i) {
                object->values_[i] = columnValue(select, static_cast<int>(i) + 1, entity->attributes[i].type);
            }
        }
        if (!object->deleted_) candidates.push_back(std::move(object));
    }
    if (status != SQLITE_DONE) {
        result.error = connection->lastError("The store could not fetch " + entity->name);
        sqlite3_reset(select);
        return result;
    }
    sqlite3_reset(select);
    for (const auto& object : inserted) {
        if (object->entity_ == entity) candidates.push_back(object);
    }

    if (request.predicate) {
        std::erase_if(candidates, [&](const std::shared_ptr<ManagedObject>& object) {
            const auto* text = std::get_if<std::string>(&object->values_[*predicateIndex]);
            return !request.predicate->matches(text ? std::optional<std::string>(*text) : std::nullopt);
        });
    }
    if (sortIndex) {
        const bool ascending = request.sortDescriptor->ascending;
        const std::size_t index = *sortIndex;
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [&](const std::shared_ptr<ManagedObject>& a, const std::shared_ptr<ManagedObject>& b) {
                const int order = compareValues(a->values_[index], b->values_[index]);
                return ascending ? order < 0 : order > 0;
            });
    }
    result.objects = std::move(candidates);
    return result;
}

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
    const auto stepFailed = [&](sqlite3_stmt* statement) {
        const bool failed = sqlite3_step(statement) != SQLITE_DONE;
        if (failed) error = connection->lastError("The store could not save the changes");
        sqlite3_reset(statement);
        return failed;
    };
    std::map<const EntityDescription*, std::string> insertStatements;
    for (const auto& object : inserted) {
        const auto& entity = *object->entity_;
        std::string& sql = insertStatements[&entity];
        if (sql.empty()) {
            sql = "INSERT INTO " + quoted(entity.name) + " (";
            std::string values;
            for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
                sql += (i ? ", " : "") + quoted(entity.attributes[i].name);
                values += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            sql += ") VALUES (" + values + ")";
            if (entity.attributes.empty()) sql = "INSERT INTO " + quoted(entity.name) + " DEFAULT VALUES";
        }
        sqlite3_stmt* statement = connection->statement(sql, error);
        if (!statement) return error;
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            bindValue(statement, static_cast<int>(i) + 1, object->values_[i]);
        }
        if (stepFailed(statement)) return error;
        object->primaryKey_ = sqlite3_last_insert_rowid(connection->handle());
    }
    for (const auto& object : updated) {
        const auto& entity = *object->entity_;
        std::string sql = "UPDATE " + quoted(entity.name) + " SET ";
        std::vector<std::size_t> columns;
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            if (!object->changed_[i]) continue;
            columns.push_back(i);
            sql += (columns.size() > 1 ? ", " : "") + quoted(entity.attributes[i].name) + " = ?" +
                   std::to_string(columns.size());
        }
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
    for (const auto& object : deleted) {
        sqlite3_stmt* statement = connection->statement(
            "DELETE FROM " + quoted(object->entity_->name) + " WHERE \"_pk\" = ?1", error);
        if (!statement) return error;
        sqlite3_bind_int64(statement, 1, *object->primaryKey_);
        if (stepFailed(statement)) return error;
    }
    return std::nullopt;
}

void ContextState::finishSave() {
    for (const auto& object : inserted) {
        object->inserted_ = false;
        registry[object->entity_->name][*object->primaryKey_] = object;
    }
    for (const auto& object : updated) {
        object->updated_ = false;
        std::fill(object->changed_.begin(), object->changed_.end(), false);
    }
    for (const auto& object : deleted) {
        object->deleted_ = false;
        object->context_.reset();
        registry[object->entity_->name].erase(*object->primaryKey_);
        object->primaryKey_.reset();
    }
    inserted.clear();
    updated.clear();
    deleted.clear();
}

std::optional<StoreError> ContextState::save() {
    if (inserted.empty() && updated.empty() && deleted.empty()) return std::nullopt;
    if (!connection) return notLoaded();
    if (auto invalid = validatePending()) return invalid;

    if (auto failed = connection->execute("BEGIN IMMEDIATE")) {
        failed->description = "The store could not save the changes";
        return failed;
    }
    std::optional<StoreError> error = writePending();
    if (!error) {
        error = connection->execute("COMMIT");
        if (error) error->description = "The store could not save the changes";
    }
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
    state_->self = state_;
}

ManagedObjectContext::~ManagedObjectContext() = default;

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName) {
    auto entity = state_->model.entity(entityName);
    if (!entity) programmingError("the model has no entity " + std::string(entityName));
    return state_->insert(entity);
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    state_->remove(object);
}

bool ManagedObjectContext::hasChanges() const {
    return !state_->inserted.empty() || !state_->updated.empty() || !state_->deleted.empty();
}

std::optional<StoreError> ManagedObjectContext::save() { return state_->save(); }

FetchResult ManagedObjectContext::fetch(const FetchRequest& request) { return state_->fetch(request); }

MergePolicy ManagedObjectContext::mergePolicy() const { return state_->mergePolicy; }

void ManagedObjectContext::setMergePolicy(MergePolicy policy) { state_->mergePolicy = policy; }

void ManagedObjectContext::attachStore(std::unique_ptr<StoreConnection> connection) {
    state_->connection = std::move(connection);
}

bool ManagedObjectContext::hasStore() const { return state_->connection != nullptr; }

}  // namespace peregra::platform::objectstore
