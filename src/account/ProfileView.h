#pragma once

#include "platform/ui/View.h"

namespace peregra::platform::ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class SegmentedControl;
}  // namespace peregra::platform::ui

namespace peregra {

// The profile screen's header, laid out by the layout "ProfileView": the background picture,
// the avatar, the user's name, the edit and log-out buttons and the two tabs (favourite places,
// favourite routes), which stay at its bottom as it shrinks.
class ProfileView : public platform::ui::View {
    Q_OBJECT

public:
    explicit ProfileView(QWidget* parent = nullptr);
    ~ProfileView() override;

    platform::ui::View* contentView = nullptr;
    platform::ui::ImageView* backgroundImage = nullptr;
    platform::ui::SegmentedControl* tabs = nullptr;
    platform::ui::Label* userName = nullptr;
    platform::ui::ImageView* profileImage = nullptr;
    platform::ui::Button* logoutButton = nullptr;
    platform::ui::Button* editButton = nullptr;
    // Part of the layout; the screen holds the height it changes.
    platform::ui::LayoutConstraint* headerHeightConstraint = nullptr;
    int profileRadius = 70;
};

}  // namespace peregra
