/*
 * Sets up a form row once, at construction: a borderless field, no selection highlight, a fixed
 * height and a Return handler that ends editing.
 */
#include "places/UserInfoTableViewCell.h"

namespace peregra {

UserInfoTableViewCell::UserInfoTableViewCell() {
    ui.setupUi(contentView());
    ui.property->setBorderStyle(platform::ui::TextField::BorderStyle::none);
    ui.property->setFontSize(15);
    setSelectionStyle(SelectionStyle::None);
    // The callback holds a bare `this`, so it must not be called after the cell is gone.
    ui.property->setShouldReturn(
        [this](platform::ui::TextField& field) { return textFieldShouldReturn(field); });
    setSize(width(), static_cast<int>(height));
}

UserInfoTableViewCell::~UserInfoTableViewCell() = default;

bool UserInfoTableViewCell::textFieldShouldReturn(platform::ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

}  // namespace peregra
