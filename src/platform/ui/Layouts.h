#pragma once

#include <functional>
#include <string>

class QWidget;

namespace peregra::platform::ui {

// Builds a layout's widget tree into the given widget (for a Qt Designer form: its setupUi).
using LayoutBuilder = std::function<void(QWidget& into)>;

// Makes the layout `name` available to loadLayout; a later registration of the same name
// replaces the earlier one.
void registerLayout(const std::string& name, LayoutBuilder build);
bool hasLayout(const std::string& name);
// Builds the layout `name` into `into`. Returns false, building nothing, for an unknown name.
bool loadLayout(const std::string& name, QWidget& into);

}  // namespace peregra::platform::ui
