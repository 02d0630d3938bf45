/*
 * Builds the description of entities and attributes that the store's tables are made from, and
 * checks it. addEntity takes whatever it is given; validationFailure judges the whole model later,
 * and StoreConnection::open calls it before it touches the disk. Entities are kept as shared const
 * objects, so a caller can hold one without copying it.
 */
#include "platform/objectstore/ManagedObjectModel.h"

#include <set>

namespace peregra::platform::objectstore {

namespace {

// Names end up as SQL identifiers; they are quoted there, and this keeps them plain as well.
bool isIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // An underscore may not come first, which keeps model names apart from the store's own "_pk"
    // column and "_objectstore_metadata" table.
    if (!letter(name.front())) return false;
    for (char c : name) {
        // Quotes are refused too, and quoted() relies on that: it wraps a name without escaping
        // it.
        if (!letter(c) && !digit(c) && c != '_') return false;
    }
    return true;
}

}  // namespace

AttributeDescription AttributeDescription::text(std::string name) {
    // descendingIndex is left out and stays false; withDescendingIndex sets it on a copy.
    return AttributeDescription{std::move(name), AttributeType::Text, true, 0.0};
}

AttributeDescription AttributeDescription::optionalDouble(std::string name) {
    return AttributeDescription{std::move(name), AttributeType::Double, true, 0.0};
}

AttributeDescription AttributeDescription::requiredDouble(std::string name, double defaultValue) {
    return AttributeDescription{std::move(name), AttributeType::Double, false, defaultValue};
}

std::optional<std::size_t> EntityDescription::attributeIndex(std::string_view attributeName) const {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == attributeName) return i;
    }
    return std::nullopt;
}

ManagedObjectModel& ManagedObjectModel::addEntity(EntityDescription entity) {
    entities_.push_back(std::make_shared<const EntityDescription>(std::move(entity)));
    return *this;
}

std::shared_ptr<const EntityDescription> ManagedObjectModel::entity(std::string_view name) const {
    for (const auto& entity : entities_) {
        if (entity->name == name) return entity;
    }
    return nullptr;
}

std::string ManagedObjectModel::validationFailure() const {
    std::set<std::string, std::less<>> entityNames;
    for (const auto& entity : entities_) {
        if (!isIdentifier(entity->name)) return "entity name \"" + entity->name + "\" is no identifier";
        if (!entityNames.insert(entity->name).second) return "entity " + entity->name + " named twice";
        // 64 attributes pass, 65 fail.
        if (entity->attributes.size() > kMaximumAttributes) {
            return "entity " + entity->name + " has more than " + std::to_string(kMaximumAttributes) +
                   " attributes";
        }
        // Starts afresh for each entity, so two entities may both have a "title".
        std::set<std::string, std::less<>> attributeNames;
        for (const auto& attribute : entity->attributes) {
            if (!isIdentifier(attribute.name)) {
                return "attribute name \"" + attribute.name + "\" of " + entity->name + " is no identifier";
            }
            if (!attributeNames.insert(attribute.name).second) {
                return "attribute " + attribute.name + " of " + entity->name + " named twice";
            }
            // defaultValue is a number, so a text attribute that could not be absent would have
            // nothing to start from.
            if (attribute.type == AttributeType::Text && !attribute.optional) {
                return "text attribute " + attribute.name + " of " + entity->name + " must be optional";
            }
        }
    }
    return {};
}

}  // namespace peregra::platform::objectstore
