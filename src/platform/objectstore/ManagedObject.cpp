/*
 * Keeps one object's attribute values in the order of the entity's attributes and turns changes
 * into pending updates of its context. The typed setters resolve the key, check the attribute's
 * type and hand over to assign, which stores the value and, for a saved object, marks the
 * attribute as changed and calls ContextState::recordUpdate to queue the object. The context is
 * held weakly, so once it is gone values can still be read and set, but no update is queued.
 */
#include "platform/objectstore/ManagedObject.h"

#include "platform/objectstore/ContextState.h"
#include "platform/objectstore/ManagedObjectModel.h"
#include "platform/objectstore/ProgrammingError.h"

namespace peregra::platform::objectstore {

ManagedObject::ManagedObject(Token, std::shared_ptr<const EntityDescription> entity,
                             std::weak_ptr<ContextState> context)
    : entity_(std::move(entity)), context_(std::move(context)), values_(entity_->attributes.size()) {
    // A required double starts at its default; the other attributes start as the same empty value
    // that setText and setNumber store for nullopt.
    for (std::size_t i = 0; i < entity_->attributes.size(); ++i) {
        const AttributeDescription& attribute = entity_->attributes[i];
        if (attribute.type == AttributeType::Double && !attribute.optional) {
            values_[i] = attribute.defaultValue;
        }
    }
}

// Takes the values as they are, without filling in defaults. They must hold one entry per
// attribute in the entity's order, because a key's attribute index is used directly as the
// position here.
ManagedObject::ManagedObject(Token, std::shared_ptr<const EntityDescription> entity,
                             std::weak_ptr<ContextState> context, std::vector<AttributeValue> values)
    : entity_(std::move(entity)), context_(std::move(context)), values_(std::move(values)) {}

ManagedObject::~ManagedObject() {
    // The registry is keyed by entity and row, so an object without a primary key has no entry to
    // drop.
    if (!primaryKey_) return;
    if (auto context = context_.lock()) context->forget(*entity_, *primaryKey_);
}

const std::string& ManagedObject::entityName() const { return entity_->name; }

std::size_t ManagedObject::indexOf(std::string_view key) const {
    if (auto index = entity_->attributeIndex(key)) return *index;
    programmingError("entity " + entity_->name + " has no attribute " + std::string(key));
}

const AttributeValue& ManagedObject::value(std::string_view key) const { return values_[indexOf(key)]; }

std::optional<std::string> ManagedObject::text(std::string_view key) const {
    const std::size_t index = indexOf(key);
    if (entity_->attributes[index].type != AttributeType::Text) {
        programmingError("attribute " + std::string(key) + " of " + entity_->name + " is no text");
    }
    if (const auto* text = std::get_if<std::string>(&values_[index])) return *text;
    return std::nullopt;
}

void ManagedObject::setText(std::string_view key, std::optional<std::string> value) {
    const std::size_t index = indexOf(key);
    if (entity_->attributes[index].type != AttributeType::Text) {
        programmingError("attribute " + std::string(key) + " of " + entity_->name + " is no text");
    }
    assign(index, value ? AttributeValue(std::move(*value)) : AttributeValue());
}

std::optional<double> ManagedObject::number(std::string_view key) const {
    const std::size_t index = indexOf(key);
    if (entity_->attributes[index].type != AttributeType::Double) {
        programmingError("attribute " + std::string(key) + " of " + entity_->name + " is no double");
    }
    if (const auto* number = std::get_if<double>(&values_[index])) return *number;
    return std::nullopt;
}

void ManagedObject::setNumber(std::string_view key, std::optional<double> value) {
    const std::size_t index = indexOf(key);
    if (entity_->attributes[index].type != AttributeType::Double) {
        programmingError("attribute " + std::string(key) + " of " + entity_->name + " is no double");
    }
    assign(index, value ? AttributeValue(*value) : AttributeValue());
}

void ManagedObject::assign(std::size_t index, AttributeValue value) {
    // NaN never equals itself, so setting NaN over NaN still counts as a change.
    if (values_[index] == value) return;  // setting the same value is no change
    values_[index] = std::move(value);
    // For an object pending as an insert or delete, or one without a row, the new value is stored
    // but neither a changed bit nor an update is recorded.
    if (inserted_ || deleted_ || !primaryKey_) return;
    // One bit per attribute: index 3 sets the value 8. The shift is defined only for indexes below
    // 64.
    changed_ |= std::uint64_t{1} << index;
    if (auto context = context_.lock()) context->recordUpdate(*this);
}

void ContextState::recordUpdate(ManagedObject& object) {
    // The flag keeps the object in the updated list once, however many of its attributes change.
    if (object.updated_) return;
    // A saved object is in the registry for as long as anyone holds it, as its caller does now.
    auto held = registered(*object.entity_, *object.primaryKey_);
    // Leaving before updated_ is set means that a later change tries to queue the object again.
    if (!held) return;
    object.updated_ = true;
    updated.push_back(std::move(held));
}

}  // namespace peregra::platform::objectstore
