/*
 * Describes the store's three entities to the object store. Attribute names come from the Key
 * structs that the typed views read and write with, so the model and the accessors agree on them.
 */
#include "store/StoreModel.h"

#include "store/PlaceModel.h"
#include "store/RouteDraftModel.h"
#include "store/TagModel.h"

namespace peregra {

platform::objectstore::ManagedObjectModel makeStoreModel() {
    using platform::objectstore::AttributeDescription;
    using Place = PlaceModel::Key;
    using Tag = TagModel::Key;
    platform::objectstore::ManagedObjectModel model;
    // Every place attribute is a text but the rating, which fetches sort by.
    std::vector<AttributeDescription> placeAttributes;
    for (std::string_view key : PlaceModel::attributeOrder) {
        placeAttributes.push_back(AttributeDescription::text(std::string(key)));
    }
    // Overwrites the text entry the loop put at index 10, so the attribute order stays that of
    // attributeOrder. positionOf runs at compile time, so an unknown key stops the build. The
    // default has to equal kStoredNoRating, which PlaceModel::rating() reads as none.
    placeAttributes[PlaceModel::positionOf(Place::rating)] =
        AttributeDescription::requiredDouble(Place::rating, -1.0).withDescendingIndex();
    model.addEntity({PlaceModel::entityName, std::move(placeAttributes)});
    // Title is indexed descending, the direction in which makeFetchedResultsController sorts.
    model.addEntity(
        {TagModel::entityName,
         {AttributeDescription::text(Tag::id), AttributeDescription::text(Tag::title).withDescendingIndex(),
          AttributeDescription::text(Tag::descript), AttributeDescription::text(Tag::imageURL)}});
    model.addEntity({RouteDraftModel::entityName,
                     {AttributeDescription::text(RouteDraftModel::Key::userName),
                      AttributeDescription::text(RouteDraftModel::Key::route)}});
    return model;
}

}  // namespace peregra
