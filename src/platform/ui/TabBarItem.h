#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace peregra::platform::ui {

// A screen's button in a tab bar: title, image, selected image (the image when none is set)
// and enabled state. A disabled item cannot be selected by the user.
class TabBarItem : public QObject {
    Q_OBJECT

public:
    TabBarItem();
    ~TabBarItem() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // What assistive technology calls the item: the name given, else the title. An item
    // showing only an image needs a name of its purpose.
    std::string accessibleName() const { return accessibleName_.empty() ? title_ : accessibleName_; }
    void setAccessibleName(const std::string& name);
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    const Image& selectedImage() const { return selectedImage_.isNull() ? image_ : selectedImage_; }
    void setSelectedImage(const Image& image);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);

signals:
    void changed();

private:
    std::string title_;
    std::string accessibleName_;
    Image image_;
    Image selectedImage_;
    bool enabled_ = true;
    std::optional<std::string> badgeValue_;
};

}  // namespace peregra::platform::ui
