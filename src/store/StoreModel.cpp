#include "store/StoreModel.h"

namespace peregra {

platform::objectstore::ManagedObjectModel makeStoreModel() {
    using platform::objectstore::AttributeDescription;
    platform::objectstore::ManagedObjectModel model;
    model.addEntity({"PlaceModel",
                     {AttributeDescription::text("id"), AttributeDescription::text("title"),
                      AttributeDescription::text("coordinates"), AttributeDescription::text("address"),
                      AttributeDescription::text("descript"), AttributeDescription::text("contacts"),
                      AttributeDescription::text("englishTags"), AttributeDescription::text("russianTags"),
                      AttributeDescription::text("feedbacks"), AttributeDescription::text("limitations"),
                      AttributeDescription::requiredDouble("rating", -1.0),
                      AttributeDescription::text("imageURL"), AttributeDescription::text("dateTime")}});
    model.addEntity({"TagModel",
                     {AttributeDescription::text("id"), AttributeDescription::text("title"),
                      AttributeDescription::text("descript"), AttributeDescription::text("imageURL")}});
    return model;
}

}  // namespace peregra
