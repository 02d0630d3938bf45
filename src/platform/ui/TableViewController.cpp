#include "platform/ui/TableViewController.h"

namespace peregra::platform::ui {

TableViewController::TableViewController(Style style) : style_(style) {}

TableViewController::~TableViewController() {
    // The table may outlive this object's own parts for a moment while the base lets it go.
    if (auto* table = dynamic_cast<TableView*>(viewIfLoaded())) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

TableView& TableViewController::tableView() { return *static_cast<TableView*>(view()); }

void TableViewController::loadView() {
    auto* table = new TableView();
    if (style_ == Style::Grouped) {
        table->setBackgroundColor(QColor(242, 242, 247));
        table->setSectionHeaderHeight(28);
    }
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    tableView().setEditing(editing, animated);
}

}  // namespace peregra::platform::ui
