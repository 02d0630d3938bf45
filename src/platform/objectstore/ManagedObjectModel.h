#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peregra::platform::objectstore {

enum class AttributeType {
    Text,    // UTF-8 text, always optional
    Double,  // 64-bit floating point, optional or not
};

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::Text;
    bool optional = true;
    // The value of a new object for a double attribute that is not optional.
    double defaultValue = 0.0;
    // Fetches sort by this attribute in descending order; the store keeps an index in that order.
    bool descendingIndex = false;

    AttributeDescription withDescendingIndex() const {
        AttributeDescription indexed = *this;
        indexed.descendingIndex = true;
        return indexed;
    }

    static AttributeDescription text(std::string name);
    static AttributeDescription optionalDouble(std::string name);
    static AttributeDescription requiredDouble(std::string name, double defaultValue);
};

struct EntityDescription {
    std::string name;
    std::vector<AttributeDescription> attributes;

    // Position of the attribute in `attributes`, or nothing when the entity has no such attribute.
    std::optional<std::size_t> attributeIndex(std::string_view attributeName) const;
};

// The entities of a store and their attributes, described in code. Entity and attribute names
// must be identifiers (a letter, then letters, digits or '_'); a model that breaks this, names an
// entity or an attribute twice, or gives an entity more than 64 attributes, fails to load with a
// store error.
class ManagedObjectModel {
public:
    static constexpr std::size_t kMaximumAttributes = 64;

    ManagedObjectModel() = default;

    ManagedObjectModel& addEntity(EntityDescription entity);

    // The entity of that name, or null.
    std::shared_ptr<const EntityDescription> entity(std::string_view name) const;
    const std::vector<std::shared_ptr<const EntityDescription>>& entities() const { return entities_; }

    // Empty when the model is well formed, else what is wrong with it.
    std::string validationFailure() const;

private:
    std::vector<std::shared_ptr<const EntityDescription>> entities_;
};

}  // namespace peregra::platform::objectstore
