/*
 * Gives typed access to a cached place and turns one into a stop of a route. Getters and setters
 * go straight to the shared store object under a fixed key, so copies of a view see each other's
 * changes, and a change stays in the context until that is saved. Two attributes are converted on
 * the way: coordinates between a position and its text, the rating between none and -1.
 * fromPlaceModel reads through these getters and so works with the converted values.
 */
#include "store/PlaceModel.h"

#include "model/PlaceCoordinates.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "platform/objectstore/ManagedObject.h"

namespace peregra {

// Shares ownership of the object. The accessors dereference it unchecked, so null must be ruled
// out before this point.
PlaceModel::PlaceModel(std::shared_ptr<platform::objectstore::ManagedObject> object)
    : object_(std::move(object)) {}

std::optional<std::string> PlaceModel::id() const { return object_->text(Key::id); }
std::optional<std::string> PlaceModel::title() const { return object_->text(Key::title); }
std::optional<PlaceCoordinates> PlaceModel::coordinates() const {
    auto text = object_->text(Key::coordinates);
    return text ? PlaceCoordinates::fromText(std::move(*text)) : std::nullopt;
}
std::optional<std::string> PlaceModel::address() const { return object_->text(Key::address); }
std::optional<std::string> PlaceModel::descript() const { return object_->text(Key::descript); }
std::optional<std::string> PlaceModel::contacts() const { return object_->text(Key::contacts); }
std::optional<std::string> PlaceModel::englishTags() const { return object_->text(Key::englishTags); }
std::optional<std::string> PlaceModel::russianTags() const { return object_->text(Key::russianTags); }
std::optional<std::string> PlaceModel::feedbacks() const { return object_->text(Key::feedbacks); }
std::optional<std::string> PlaceModel::limitations() const { return object_->text(Key::limitations); }
// The attribute is never absent once saved; before that only a caller's explicit absent could
// empty it, and the default stands in for it.
std::optional<double> PlaceModel::rating() const {
    const auto value = object_->number(Key::rating);
    // An absent attribute does not equal -1 and is passed on as absent. The match is exact: 0 or
    // -0.5 still comes back as a rating.
    return value == kStoredNoRating ? std::nullopt : value;
}
std::optional<std::string> PlaceModel::imageURL() const { return object_->text(Key::imageURL); }
std::optional<std::string> PlaceModel::dateTime() const { return object_->text(Key::dateTime); }

void PlaceModel::setId(std::optional<std::string> value) { object_->setText(Key::id, std::move(value)); }
void PlaceModel::setTitle(std::optional<std::string> value) {
    object_->setText(Key::title, std::move(value));
}
void PlaceModel::setCoordinates(const std::optional<PlaceCoordinates>& value) {
    // Wrapping the text in an optional gives both branches one type, so an empty value reaches
    // setText as an absent text.
    object_->setText(Key::coordinates, value ? std::optional(value->text()) : std::nullopt);
}
void PlaceModel::setAddress(std::optional<std::string> value) {
    object_->setText(Key::address, std::move(value));
}
void PlaceModel::setDescript(std::optional<std::string> value) {
    object_->setText(Key::descript, std::move(value));
}
void PlaceModel::setContacts(std::optional<std::string> value) {
    object_->setText(Key::contacts, std::move(value));
}
void PlaceModel::setEnglishTags(std::optional<std::string> value) {
    object_->setText(Key::englishTags, std::move(value));
}
void PlaceModel::setRussianTags(std::optional<std::string> value) {
    object_->setText(Key::russianTags, std::move(value));
}
void PlaceModel::setFeedbacks(std::optional<std::string> value) {
    object_->setText(Key::feedbacks, std::move(value));
}
void PlaceModel::setLimitations(std::optional<std::string> value) {
    object_->setText(Key::limitations, std::move(value));
}
void PlaceModel::setRating(std::optional<double> value) {
    object_->setNumber(Key::rating, value.value_or(kStoredNoRating));
}
void PlaceModel::setImageURL(std::optional<std::string> value) {
    object_->setText(Key::imageURL, std::move(value));
}
void PlaceModel::setDateTime(std::optional<std::string> value) {
    object_->setText(Key::dateTime, std::move(value));
}

std::string joinFeedbacks(const std::vector<std::string>& feedbacks) {
    std::string text;
    for (std::size_t i = 0; i < feedbacks.size(); ++i) {
        // The separator goes before each text but the first: "a" and "b" give "a;b". Splitting
        // restores the list as long as it is not empty and no text holds a ";" itself.
        if (i > 0) text += ';';
        text += feedbacks[i];
    }
    return text;
}

std::vector<std::string> splitFeedbacks(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // `start` is where the current piece begins. For "a;;b" the separators at 1 and 2 give "a" and
    // an empty piece, which leaves `start` at 3.
    for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The rest after the last separator is added even when empty, so the result has at least one
    // piece. For "a;" `start` equals the length, which substr accepts and answers with an empty
    // text.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::shared_ptr<PlaceRoute> fromPlaceModel(const PlaceModel& place) {
    auto coordinates = place.coordinates();
    auto id = place.id();
    if (!coordinates || !id) return nullptr;
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = kPlaceStopKind;
    // The stop is identified by its position, written out again from the parsed value; the place's
    // own id goes to trueID below. That is why both are required above.
    stop->id = coordinates->text();
    stop->title = place.title();
    stop->address = place.address();
    stop->coordinates = coordinates;
    stop->tags = place.russianTags();
    stop->englishTags = place.englishTags();
    stop->description = place.descript();
    stop->contacts = place.contacts();
    stop->rating = place.rating();
    stop->limitations = place.limitations();
    stop->dateTime = place.dateTime();
    // Absent feedbacks leave the stop's list as it was created, while a stored empty text gives a
    // list with one empty entry.
    if (auto feedbacks = place.feedbacks()) stop->feedbacks = splitFeedbacks(*feedbacks);
    stop->pictureLink = place.imageURL();
    stop->trueType = std::string(toText(PlaceTypes::PlaceModel));
    stop->trueID = *id;
    return stop;
}

}  // namespace peregra
