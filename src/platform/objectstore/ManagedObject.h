#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace peregra::platform::objectstore {

struct EntityDescription;
struct ContextState;

// An attribute's value: absent, a text or a double.
using AttributeValue = std::variant<std::monostate, std::string, double>;

// One object of an entity, living in a context. Objects are held by shared_ptr and compare by
// identity: a context hands out the same object for the same stored row as long as anyone holds
// it. Naming an attribute that the entity lacks, or reading/writing it as the wrong type, is a
// programming error and ends the process with a diagnostic line.
class ManagedObject {
    struct Token {};

public:
    // Every attribute absent, or at its default.
    ManagedObject(Token, std::shared_ptr<const EntityDescription> entity,
                  std::weak_ptr<ContextState> context);
    // With `values`, one per attribute in the entity's order, which the caller has checked.
    ManagedObject(Token, std::shared_ptr<const EntityDescription> entity, std::weak_ptr<ContextState> context,
                  std::vector<AttributeValue> values);
    // A saved object that nobody holds leaves its context's registry, so its memory goes back.
    ~ManagedObject();
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const { return *entity_; }
    const std::string& entityName() const;

    std::optional<std::string> text(std::string_view key) const;
    void setText(std::string_view key, std::optional<std::string> value);
    std::optional<double> number(std::string_view key) const;
    // Absent on an attribute that is not optional, and NaN (which the file cannot hold), are
    // allowed here and refused by the next save.
    void setNumber(std::string_view key, std::optional<double> value);
    const AttributeValue& value(std::string_view key) const;

    // Inserted into its context and not saved yet.
    bool isInserted() const { return inserted_; }
    // Deleted in its context and not saved yet.
    bool isDeleted() const { return deleted_; }
    // Changed in its context since it was last read or saved.
    bool isUpdated() const { return updated_; }

private:
    friend struct ContextState;

    std::size_t indexOf(std::string_view key) const;
    void assign(std::size_t index, AttributeValue value);

    std::shared_ptr<const EntityDescription> entity_;
    std::weak_ptr<ContextState> context_;
    std::vector<AttributeValue> values_;
    // Bit i: attribute i changed since the last read or save (a model has at most 64 attributes).
    std::uint64_t changed_ = 0;
    std::optional<std::int64_t> primaryKey_;
    bool inserted_ = false;
    bool deleted_ = false;
    bool updated_ = false;
};

}  // namespace peregra::platform::objectstore
