#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peregra::platform::objectstore {
class ManagedObject;
}

namespace peregra {

class PlaceCoordinates;
struct PlaceRoute;

// What the store writes for a place without rating.
inline constexpr double kStoredNoRating = -1.0;

// A cached place: a typed view of a "PlaceModel" object of the store. Copies view the same
// object; two views are equal when they view the same object.
class PlaceModel {
public:
    static constexpr const char* entityName = "PlaceModel";
    // The entity's attribute names, written once for the data model, the accessors and fetches.
    struct Key {
        static constexpr const char* id = "id";
        static constexpr const char* title = "title";
        static constexpr const char* coordinates = "coordinates";
        static constexpr const char* address = "address";
        static constexpr const char* descript = "descript";
        static constexpr const char* contacts = "contacts";
        static constexpr const char* englishTags = "englishTags";
        static constexpr const char* russianTags = "russianTags";
        static constexpr const char* feedbacks = "feedbacks";
        static constexpr const char* limitations = "limitations";
        static constexpr const char* rating = "rating";
        static constexpr const char* imageURL = "imageURL";
        static constexpr const char* dateTime = "dateTime";
    };
    // The attributes in the entity's order: the data model lists them so, and a new place's
    // values are handed over so.
    static constexpr std::array<std::string_view, 13> attributeOrder{
        Key::id,       Key::title,       Key::coordinates, Key::address,   Key::descript,
        Key::contacts, Key::englishTags, Key::russianTags, Key::feedbacks, Key::limitations,
        Key::rating,   Key::imageURL,    Key::dateTime};
    static consteval std::size_t positionOf(std::string_view key) {
        for (std::size_t i = 0; i < attributeOrder.size(); ++i) {
            if (attributeOrder[i] == key) return i;
        }
        throw "no such attribute";
    }

    // `object` must be a non-null object of the entity "PlaceModel".
    explicit PlaceModel(std::shared_ptr<platform::objectstore::ManagedObject> object);

    const std::shared_ptr<platform::objectstore::ManagedObject>& object() const { return object_; }

    std::optional<std::string> id() const;
    std::optional<std::string> title() const;
    // The stored text read as a position; nothing when it is absent or not two numbers.
    std::optional<PlaceCoordinates> coordinates() const;
    std::optional<std::string> address() const;
    std::optional<std::string> descript() const;
    std::optional<std::string> contacts() const;
    std::optional<std::string> englishTags() const;
    std::optional<std::string> russianTags() const;
    // The feedback texts joined with ";".
    std::optional<std::string> feedbacks() const;
    std::optional<std::string> limitations() const;
    // The store keeps -1 for "no rating" (the attribute is required and sorted by); that -1
    // never leaves the store: it reads as none.
    std::optional<double> rating() const;
    std::optional<std::string> imageURL() const;
    std::optional<std::string> dateTime() const;

    void setId(std::optional<std::string> value);
    void setTitle(std::optional<std::string> value);
    void setCoordinates(const std::optional<PlaceCoordinates>& value);
    void setAddress(std::optional<std::string> value);
    void setDescript(std::optional<std::string> value);
    void setContacts(std::optional<std::string> value);
    void setEnglishTags(std::optional<std::string> value);
    void setRussianTags(std::optional<std::string> value);
    void setFeedbacks(std::optional<std::string> value);
    void setLimitations(std::optional<std::string> value);
    // None is stored as -1.
    void setRating(std::optional<double> value);
    void setImageURL(std::optional<std::string> value);
    void setDateTime(std::optional<std::string> value);

    bool operator==(const PlaceModel& other) const { return object_ == other.object_; }

private:
    std::shared_ptr<platform::objectstore::ManagedObject> object_;
};

// The feedback texts as the store keeps them: joined with ";" (no spaces), and split again at
// every ";" keeping empty pieces ("a;;b" gives three texts, "" one empty text).
std::string joinFeedbacks(const std::vector<std::string>& feedbacks);
std::vector<std::string> splitFeedbacks(const std::string& text);

// The stop for a cached place: ("unknown", coordinates, "PlaceModel", id) with the place's
// fields, the feedbacks text split at every ";" (empty pieces kept). Nothing when the place
// lacks coordinates or id, so that callers skip it.
std::shared_ptr<PlaceRoute> fromPlaceModel(const PlaceModel& place);

}  // namespace peregra
