#pragma once

#include <memory>
#include <optional>
#include <string>

namespace peregra::platform::objectstore {
class ManagedObject;
}

namespace peregra {

struct PlaceRoute;

// A tag category of the catalogue: a typed view of a "TagModel" object of the store. `id` is the
// tag's Russian name (the key sent to the route server), `title` the English title shown,
// `imageURL` the name of an image asset.
class TagModel {
public:
    static constexpr const char* entityName = "TagModel";
    // The entity's attribute names, written once for the data model, the accessors and fetches.
    struct Key {
        static constexpr const char* id = "id";
        static constexpr const char* title = "title";
        static constexpr const char* descript = "descript";
        static constexpr const char* imageURL = "imageURL";
    };

    // `object` must be a non-null object of the entity "TagModel".
    explicit TagModel(std::shared_ptr<platform::objectstore::ManagedObject> object);

    const std::shared_ptr<platform::objectstore::ManagedObject>& object() const { return object_; }

    std::optional<std::string> id() const;
    std::optional<std::string> title() const;
    std::optional<std::string> descript() const;
    std::optional<std::string> imageURL() const;

    void setId(std::optional<std::string> value);
    void setTitle(std::optional<std::string> value);
    void setDescript(std::optional<std::string> value);
    void setImageURL(std::optional<std::string> value);

    bool operator==(const TagModel& other) const { return object_ == other.object_; }

private:
    std::shared_ptr<platform::objectstore::ManagedObject> object_;
};

// The stop for a tag: ("category", the tag's id, "Tag", "None") with its title, description and
// image name. Nothing when the tag has no id, so that callers skip it.
std::shared_ptr<PlaceRoute> fromTagModel(const TagModel& tag);

}  // namespace peregra
