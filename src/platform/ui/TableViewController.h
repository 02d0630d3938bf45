#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {

// A screen whose view is one table, with the screen as the table's data source and delegate.
// Editing mode of the screen (the edit button) is the table's editing mode.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };

    explicit TableViewController(Style style = Style::Plain);
    ~TableViewController() override;

    // Loads the view when needed.
    TableView& tableView();
    Style style() const { return style_; }

    void setEditing(bool editing, bool animated) override;

protected:
    void loadView() override;

private:
    Style style_;
};

}  // namespace peregra::platform::ui
