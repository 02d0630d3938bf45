/*
 * Builds a one-button alert and has the given screen present it. The button's label is translated
 * through QCoreApplication under its own context, because a free function has no tr() to call.
 */
#include "shell/ShowAlert.h"

#include <QCoreApplication>

#include "platform/ui/AlertController.h"

namespace peregra {

using platform::ui::AlertAction;
using platform::ui::AlertController;

void showAlert(platform::ui::ViewController& presenter, const std::string& title,
               const std::string& message) {
    auto* alert = AlertController::make(title, message, AlertController::Style::alert);
    alert->addAction(AlertAction{QCoreApplication::translate("peregra::showAlert", "Ok").toStdString(),
                                 AlertAction::Style::defaultStyle,
                                 {}});
    presenter.present(alert, true);
}

}  // namespace peregra
