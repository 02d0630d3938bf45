/*
 * Makes three generated forms available by layout name, each built on request into the widget it
 * is given.
 */
#include "resources/Resources.h"

#include <QDir>
#include <QWidget>

#include "platform/ui/Layouts.h"
#include "ui_PlaceCardViewCell.h"
#include "ui_RouteCardViewCell.h"
#include "ui_UserInfoTableViewCell.h"

namespace peregra {

namespace {
template <class Form>
void registerForm(const char* name) {
    platform::ui::registerLayout(name, [](QWidget& into) {
        // The form only holds pointers; setupUi parents the widgets to `into`, so they outlive
        // this local.
        Form form;
        form.setupUi(&into);
    });
}
}  // namespace

void registerResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerForm<Ui::PlaceCardViewCell>("PlaceCardViewCell");
    registerForm<Ui::RouteCardViewCell>("RouteCardViewCell");
    registerForm<Ui::UserInfoTableViewCell>("UserInfoTableViewCell");
}

}  // namespace peregra
