/*
 * Builds the profile header once, in the constructor: the widgets come from the form, are
 * published through the view's pointers, and then get their resizing rules, colours, pictures and
 * texts. No actions are attached here and the name is left unset, so whoever creates the view
 * connects the buttons and tabs and fills in the name.
 */
#include "account/ProfileView.h"

#include <QLabel>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "ui_ProfileView.h"

namespace peregra {

namespace ui = platform::ui;

ProfileView::ProfileView(QWidget* parent) : View(parent) {
    setObjectName(QStringLiteral("profileView"));
    setSize(390, 200);
    contentView = new View(this);
    contentView->setFrame(bounds());
    contentView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    Ui::ProfileView form;
    form.setupUi(contentView);
    // setupUi can resize the widget it fills to the size stored in the form, so the frame is put
    // back to this view's bounds.
    contentView->setFrame(bounds());
    backgroundImage = form.backgroundImage;
    profileImage = form.profileImage;
    userName = form.userName;
    editButton = form.editButton;
    logoutButton = form.logoutButton;
    tabs = new ui::SegmentedControl({tr("Places").toStdString(), tr("Routes").toStdString()}, contentView);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setFrame(QRectF(form.tabsPlace->geometry()));
    // The placeholder only marks where the tabs go; its geometry must be read before this.
    delete form.tabsPlace;

    // Stretched with the header; the name and tabs keep to its top and bottom.
    backgroundImage->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    tabs->setAutoresizingMask(ui::flexibleWidth | ui::flexibleTopMargin);
    userName->setAutoresizingMask(ui::flexibleWidth);  // up to the buttons, which keep to the right
    editButton->setAutoresizingMask(ui::flexibleLeftMargin);
    logoutButton->setAutoresizingMask(ui::flexibleLeftMargin);
    addSubview(contentView);

    tabs->setTintColor(Qt::black);
    tabs->setBackgroundColor(QColor::fromRgbF(0.8, 0.8, 0.8, 0.8));
    tabs->setBorderWidth(1);
    tabs->setBorderColor(Qt::black);
    profileImage->setImage(ui::Image::named("profile_avatar"));
    // The form's position is kept, but the size becomes a square with sides of profileRadius. With
    // 70, the corner radius below is 35, half the side, which clips the picture to a circle.
    profileImage->setFrame(
        QRectF(profileImage->frame().x(), profileImage->frame().y(), profileRadius, profileRadius));
    profileImage->setBorderColor(Qt::white);
    profileImage->setBorderWidth(3);
    profileImage->setCornerRadius(profileRadius / 2.0);
    profileImage->setClipsToBounds(true);
    backgroundImage->setImage(ui::Image::named("Background"));
    backgroundImage->setContentMode(ui::ImageView::ContentMode::scaleAspectFill);
    userName->setTextColor(Qt::white);
    userName->setBold(true);
    editButton->setTitle(tr("Edit").toStdString());
    logoutButton->setTitle(tr("Log out").toStdString());
    logoutButton->setTintColor(Qt::white);
    editButton->setTintColor(Qt::white);
}

ProfileView::~ProfileView() = default;

}  // namespace peregra
