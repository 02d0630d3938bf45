/*
 * Gives typed access to a tag of the catalogue and turns one into a stop of a route. The accessors
 * hold no values of their own: they read and write the shared store object, and saving is left to
 * its context.
 */
#include "store/TagModel.h"

#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "platform/objectstore/ManagedObject.h"

namespace peregra {

TagModel::TagModel(std::shared_ptr<platform::objectstore::ManagedObject> object)
    : object_(std::move(object)) {}

std::optional<std::string> TagModel::id() const { return object_->text(Key::id); }
std::optional<std::string> TagModel::title() const { return object_->text(Key::title); }
std::optional<std::string> TagModel::descript() const { return object_->text(Key::descript); }
std::optional<std::string> TagModel::imageURL() const { return object_->text(Key::imageURL); }

void TagModel::setId(std::optional<std::string> value) { object_->setText(Key::id, std::move(value)); }
void TagModel::setTitle(std::optional<std::string> value) { object_->setText(Key::title, std::move(value)); }
void TagModel::setDescript(std::optional<std::string> value) {
    object_->setText(Key::descript, std::move(value));
}
void TagModel::setImageURL(std::optional<std::string> value) {
    object_->setText(Key::imageURL, std::move(value));
}

std::shared_ptr<PlaceRoute> fromTagModel(const TagModel& tag) {
    auto id = tag.id();
    // Only an absent id gives no stop; an empty one is accepted.
    if (!id) return nullptr;
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = kTagStopKind;
    stop->id = *id;
    stop->title = tag.title();
    stop->description = tag.descript();
    stop->pictureLink = tag.imageURL();
    stop->trueType = std::string(toText(PlaceTypes::Tag));
    // Tag stops share this one trueID, so they are told apart by `id`. Stops from fromPlaceModel
    // carry the record's own id here instead. Fields not set above, such as coordinates and
    // rating, keep the defaults of a new PlaceRoute.
    stop->trueID = kTagStopID;
    return stop;
}

}  // namespace peregra
