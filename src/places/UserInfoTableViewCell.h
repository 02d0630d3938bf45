#pragma once

#include "platform/ui/TableViewCell.h"

class QLabel;

namespace peregra::platform::ui {
class TextField;
}

namespace peregra {

// A form row of the profile editor: a caption and the field that edits the value, laid out by
// the layout "UserInfoTableViewCell". The cell answers its field's Return: editing ends.
class UserInfoTableViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr double height = 52;

    UserInfoTableViewCell();
    ~UserInfoTableViewCell() override;

    QLabel* title = nullptr;
    platform::ui::TextField* property = nullptr;

    // The field's Return key: the field gives up the keyboard; the key press is taken.
    bool textFieldShouldReturn(platform::ui::TextField& field);
};

}  // namespace peregra
