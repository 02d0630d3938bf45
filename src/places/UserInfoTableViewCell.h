#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui_UserInfoTableViewCell.h"

namespace peregra {

// A form row of the profile editor: a caption and the field that edits the value, laid out by
// the layout "UserInfoTableViewCell". The cell answers its field's Return: editing ends.
class UserInfoTableViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr double height = 52;

    UserInfoTableViewCell();
    ~UserInfoTableViewCell() override;

    // The parts of the layout (title, property), owned by the cell's content view.
    Ui::UserInfoTableViewCell ui;

    // The field's Return key: the field gives up the keyboard; the key press is taken.
    bool textFieldShouldReturn(platform::ui::TextField& field);
};

}  // namespace peregra
