#include "places/UserInfoTableViewCell.h"

#include <QLabel>

#include "platform/ui/TextField.h"
#include "resources/Resources.h"

namespace peregra {

UserInfoTableViewCell::UserInfoTableViewCell() {
    registerResources();
    if (QWidget* root = loadContentLayout("UserInfoTableViewCell")) {
        title = root->findChild<QLabel*>("title");
        property = root->findChild<platform::ui::TextField*>("property");
    }
    if (title == nullptr) title = new QLabel(contentView());
    if (property == nullptr) property = new platform::ui::TextField(contentView());
    property->setBorderStyle(platform::ui::TextField::BorderStyle::none);
    property->setFontSize(15);
    setSelectionStyle(SelectionStyle::None);
    property->setShouldReturn(
        [this](platform::ui::TextField& field) { return textFieldShouldReturn(field); });
    resize(width(), static_cast<int>(height));
}

UserInfoTableViewCell::~UserInfoTableViewCell() = default;

bool UserInfoTableViewCell::textFieldShouldReturn(platform::ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

}  // namespace peregra
