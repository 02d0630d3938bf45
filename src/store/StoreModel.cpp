#include "store/StoreModel.h"

#include "store/PlaceModel.h"
#include "store/TagModel.h"

namespace peregra {

platform::objectstore::ManagedObjectModel makeStoreModel() {
    using platform::objectstore::AttributeDescription;
    using Place = PlaceModel::Key;
    using Tag = TagModel::Key;
    platform::objectstore::ManagedObjectModel model;
    model.addEntity(
        {PlaceModel::entityName,
         {AttributeDescription::text(Place::id), AttributeDescription::text(Place::title),
          AttributeDescription::text(Place::coordinates), AttributeDescription::text(Place::address),
          AttributeDescription::text(Place::descript), AttributeDescription::text(Place::contacts),
          AttributeDescription::text(Place::englishTags), AttributeDescription::text(Place::russianTags),
          AttributeDescription::text(Place::feedbacks), AttributeDescription::text(Place::limitations),
          AttributeDescription::requiredDouble(Place::rating, -1.0).withDescendingIndex(),
          AttributeDescription::text(Place::imageURL), AttributeDescription::text(Place::dateTime)}});
    model.addEntity(
        {TagModel::entityName,
         {AttributeDescription::text(Tag::id), AttributeDescription::text(Tag::title).withDescendingIndex(),
          AttributeDescription::text(Tag::descript), AttributeDescription::text(Tag::imageURL)}});
    return model;
}

}  // namespace peregra
