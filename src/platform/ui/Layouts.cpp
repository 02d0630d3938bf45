/*
 * Keeps a process-wide table of layout builders by name and runs one on request.
 */
#include "platform/ui/Layouts.h"

#include <QWidget>
#include <map>

namespace peregra::platform::ui {

namespace {
std::map<std::string, LayoutBuilder>& layouts() {
    // Created on first use, so static initialisers in other files can register whatever their
    // order.
    static std::map<std::string, LayoutBuilder> registered;
    return registered;
}
}  // namespace

void registerLayout(const std::string& name, LayoutBuilder build) { layouts()[name] = std::move(build); }

bool hasLayout(const std::string& name) { return layouts().count(name) != 0; }

bool loadLayout(const std::string& name, QWidget& into) {
    auto found = layouts().find(name);
    // An empty builder is refused too, as calling it would throw.
    if (found == layouts().end() || !found->second) return false;
    found->second(into);
    return true;
}

}  // namespace peregra::platform::ui
