/*
 * Describes the platform's controls to assistive technology through Qt's accessibility interfaces.
 * installAccessibility registers makeInterface as a factory, and makeInterface picks one interface
 * class for a widget by casting it. The interfaces keep no copy of a control's state: names,
 * values, children and flags are read from the widget at each query. Most of them build on
 * PieceInterface, which derives its children from parts() and its actions from ownActions() and
 * act(), so a subclass mainly fills in those. Actions end in calls on the control itself, such as
 * keyboardPress, click or userStep.
 */
#include "platform/ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>
#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace peregra::platform::ui {

namespace {

// Called as ui::text inside the interface classes, because their own member
// text(QAccessible::Text) hides this function there. The bytes are read as UTF-8.
QString text(const std::string& value) { return QString::fromStdString(value); }

// A widget that the user acts on as one piece: its parts are drawn by it, so it lists the
// widgets of `parts` as its children (none by default), and it takes the press action.
class PieceInterface : public QAccessibleWidget {
public:
    PieceInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // childCount, child and indexOfChild each ask parts() afresh, so an index holds only as long
    // as the control shows the same parts.
    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = parts();
        // With three parts the indexes 0 to 2 are answered; everything else gives null.
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        // An interface without a widget casts to null and is not found, which gives -1. This
        // relies on parts() holding no null entries.
        return static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* focusChild() const override {
        // The focus is reported on the piece itself, not on one of its parts. Subclasses whose
        // control tracks a focused part have to override this, as TableInterface does.
        return widget()->hasFocus() ? QAccessible::queryAccessibleInterface(widget()) : nullptr;
    }

    QStringList actionNames() const override {
        // Own actions come first, then those Qt offers for the widget, such as setting the focus,
        // without repeating a name.
        QStringList names = ownActions();
        for (const QString& name : QAccessibleWidget::actionNames()) {
            if (!names.contains(name)) names.append(name);
        }
        return names;
    }
    void doAction(const QString& name) override {
        // The order of the test matters: for a disabled widget act() is not called at all. A name
        // that act() refuses goes on to Qt, which is how the set focus action still works.
        if (!widget()->isEnabled() || !act(name)) QAccessibleWidget::doAction(name);
    }

protected:
    // Overrides return the parts in the order they are to be read and leave out nulls, since the
    // position in this list is the child index.
    virtual QList<QWidget*> parts() const { return {}; }
    // Each name listed here has to be handled by act(); otherwise it is offered but ends up in
    // Qt's default handling.
    virtual QStringList ownActions() const { return {pressAction()}; }
    // Runs the action; false when it is not one of ownActions.
    virtual bool act(const QString& name) = 0;

    // The name the screen gave, else `fallback` (a title).
    QString nameOr(const QString& fallback) const {
        // A name set on the widget wins over the fallback, so a screen can replace an unhelpful
        // title without changing what is drawn.
        const QString given = widget()->accessibleName();
        return given.isEmpty() ? fallback : given;
    }
};

// A piece that only groups its parts (a list, a row of tabs or segments): the actions are its
// parts', none its own.
class GroupInterface : public PieceInterface {
public:
    using PieceInterface::PieceInterface;

protected:
    QStringList ownActions() const override { return {}; }
    // Refusing every name sends the request to QAccessibleWidget, so a group can still be given
    // the focus.
    bool act(const QString&) override { return false; }
};

// A push button that falls back to its title for a name and is pressed through keyboardPress. The
// check for a disabled button is made earlier, in PieceInterface::doAction.
class ButtonInterface : public PieceInterface {
public:
    explicit ButtonInterface(Button* button) : PieceInterface(button, QAccessible::PushButton) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return nameOr(ui::text(button()->title()));
        return PieceInterface::text(kind);
    }

protected:
    bool act(const QString& name) override {
        if (name != pressAction()) return false;
        button()->keyboardPress();
        return true;
    }

private:
    Button* button() const { return static_cast<Button*>(widget()); }
};

// A check box whose checked flag is read from the switch at each query, so no update is needed
// here when the switch changes.
class SwitchInterface : public PieceInterface {
public:
    explicit SwitchInterface(Switch* control) : PieceInterface(control, QAccessible::CheckBox) {}
    QAccessible::State state() const override {
        QAccessible::State current = PieceInterface::state();
        current.checkable = true;
        current.checked = control()->isOn();
        return current;
    }

protected:
    QStringList ownActions() const override { return {toggleAction(), pressAction()}; }
    bool act(const QString& name) override {
        // Toggle and press are two names for one thing: both lead to the same keyboardPress call,
        // so a client that knows just one of them can still work the switch.
        if (name != toggleAction() && name != pressAction()) return false;
        control()->keyboardPress();
        return true;
    }

private:
    Switch* control() const { return static_cast<Switch*>(widget()); }
};

// A slider is also a value interface, so that clients can read its range and set a number
// directly, besides stepping it with the increase and decrease actions.
class SliderInterface : public PieceInterface, public QAccessibleValueInterface {
public:
    explicit SliderInterface(Slider* slider) : PieceInterface(slider, QAccessible::Slider) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the second base class is needed because the result is a void pointer: that
        // base lies at another address in the object than PieceInterface, and the caller turns the
        // pointer straight back into a QAccessibleValueInterface.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return PieceInterface::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return QString::number(slider()->value());
        return PieceInterface::text(kind);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        // This call does not pass through doAction, so the check for a disabled slider has to be
        // made here as well.
        if (slider()->isEnabled()) slider()->userSetValue(value.toFloat());
    }
    QVariant maximumValue() const override { return slider()->maximumValue(); }
    QVariant minimumValue() const override { return slider()->minimumValue(); }
    // The same step that the keyboard uses is announced as the smallest change.
    QVariant minimumStepSize() const override { return slider()->keyboardStep(); }

protected:
    QStringList ownActions() const override { return {increaseAction(), decreaseAction()}; }
    // Each action moves the slider by one userStep, up or down. Any other name is refused and left
    // to Qt.
    bool act(const QString& name) override {
        if (name == increaseAction()) {
            slider()->userStep(1);
        } else if (name == decreaseAction()) {
            slider()->userStep(-1);
        } else {
            return false;
        }
        return true;
    }

private:
    Slider* slider() const { return static_cast<Slider*>(widget()); }
};

// A list of tabs whose children are the segment buttons. makeInterface gives each of these buttons
// a SegmentInterface, because its parent widget is the control.
class SegmentedControlInterface : public GroupInterface {
public:
    explicit SegmentedControlInterface(SegmentedControl* control)
        : GroupInterface(control, QAccessible::PageTabList) {}
    // Unless the screen names it, the control is read as its segments.
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return PieceInterface::text(kind);
        auto* control = static_cast<SegmentedControl*>(widget());
        // Segments titled Day, Week and Month give the name "Day, Week, Month".
        QStringList titles;
        for (int index = 0; index < control->numberOfSegments(); ++index)
            titles.append(ui::text(control->titleForSegment(index)));
        return nameOr(titles.join(QStringLiteral(", ")));
    }

protected:
    QList<QWidget*> parts() const override {
        auto* control = static_cast<SegmentedControl*>(widget());
        QList<QWidget*> segments;
        for (int index = 0; index < control->numberOfSegments(); ++index) {
            // A segment without a button is skipped, so from there on child indexes run lower than
            // segment indexes. SegmentInterface therefore finds its own segment by its button, not
            // by its child index.
            if (QAbstractButton* segment = control->segmentButton(index)) segments.append(segment);
        }
        return segments;
    }
};

// One segment of a segmented control: its button takes the taps and the control draws it.
class SegmentInterface : public PieceInterface {
public:
    // The button knows neither its title nor whether it is selected, so both the widget and its
    // control are kept, and the state is put together from the control.
    SegmentInterface(QAbstractButton* segment, SegmentedControl* control)
        : PieceInterface(segment, QAccessible::PageTab), control_(control) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return nameOr(ui::text(control_->titleForSegment(index())));
        return PieceInterface::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State current = PieceInterface::state();
        current.selectable = true;
        current.selected = control_->selectedSegmentIndex() == index();
        // The control keeps track of the focused segment itself, so this overrides what Qt derived
        // from the button's own focus. The disabled flag below likewise follows the control, not
        // the button.
        current.focused = control_->focusedSegmentIndex() == index();
        current.disabled = !control_->isEnabled();
        return current;
    }

protected:
    bool act(const QString& name) override {
        // PieceInterface::doAction has looked only at the button's enabled flag; the control's
        // flag is tested here.
        if (name != pressAction() || !control_->isEnabled()) return false;
        static_cast<QAbstractButton*>(widget())->click();
        return true;
    }

private:
    // Looked up at each use instead of being stored, so it stays right when segments are added or
    // removed before this one. Gives -1 once the control no longer has the button.
    int index() const {
        for (int i = 0; i < control_->numberOfSegments(); ++i) {
            if (control_->segmentButton(i) == widget()) return i;
        }
        return -1;
    }
    // The segment's parent widget, not owned by this interface.
    SegmentedControl* control_;
};

// A list whose children are whatever the table's viewport shows at the moment, not the rows of its
// data.
class TableInterface : public GroupInterface {
public:
    explicit TableInterface(TableView* table) : GroupInterface(table, QAccessible::List) {}
    QAccessibleInterface* focusChild() const override {
        auto* table = static_cast<TableView*>(widget());
        // The table keeps the focused row as an index path, so the focus is passed on to the cell
        // that shows this row. When there is no such row, or it has no cell at the moment, the
        // table itself answers.
        if (auto row = table->indexPathForFocusedRow()) {
            if (TableViewCell* cell = table->cellForRowAtIndexPath(*row))
                return QAccessible::queryAccessibleInterface(cell);
        }
        return PieceInterface::focusChild();
    }

protected:
    // What the list shows, top to bottom: its rows with their section headers and footers, the
    // views above and below the rows, and the view behind them (a placeholder text).
    QList<QWidget*> parts() const override {
        auto* table = static_cast<TableView*>(widget());
        QList<QWidget*> shown;
        // The background must really be on screen to count, whereas the content below is left out
        // only when it is hidden itself, so rows are listed even while an ancestor of the table is
        // hidden.
        if (QWidget* background = table->backgroundView(); background != nullptr && background->isVisible())
            shown.append(background);
        QList<QWidget*> content;
        for (QObject* object : table->contentViewport()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isHidden()) content.append(child);
        }
        // Child order follows creation and stacking, not position. Children at y 88, 0 and 44 are
        // put in the order 0, 44, 88; those at the same height keep their child order.
        std::stable_sort(content.begin(), content.end(),
                         [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        shown.append(content);
        return shown;
    }
};

// The texts a view shows, in reading order: its labels'.
QStringList textsOf(const QWidget& view) {
    struct Shown {
        QPoint at;
        QString text;
    };
    std::vector<Shown> shown;
    // Climbs from the part towards the view and stops before the view itself, so a view that is a
    // label does not rule out its own parts. Without this test, a text widget nested in a Label
    // could be read a second time.
    const auto insideLabel = [&view](const QWidget* part) {
        for (const QWidget* up = part->parentWidget(); up != nullptr && up != &view;
             up = up->parentWidget()) {
            if (qobject_cast<const Label*>(up) != nullptr) return true;
        }
        return false;
    };
    for (const QWidget* part : view.findChildren<QWidget*>()) {
        // Visibility is judged relative to the view, so the texts are also found while the view
        // itself is not on screen yet.
        if (!part->isVisibleTo(&view) || insideLabel(part)) continue;  // a label's own parts
        QString text;
        if (const auto* label = qobject_cast<const Label*>(part)) {
            text = ui::text(label->text());
        } else if (const auto* plain = qobject_cast<const QLabel*>(part)) {
            text = plain->text();
        }
        // Turns line breaks and runs of spaces into single spaces, so a text that is wrapped by
        // hand reads as one sentence. A text of nothing but spaces becomes empty and is dropped.
        text = text.simplified();
        // Positions are mapped to the view, since labels can sit in different parents and their
        // own coordinates could not be compared.
        if (!text.isEmpty()) shown.push_back(Shown{part->mapTo(&view, QPoint(0, 0)), text});
    }
    // Top first, then left: labels at (10, 30), (200, 8) and (10, 8) are read as (10, 8), (200,
    // 8), (10, 30). The tops are compared exactly, so a label one pixel lower is read later even
    // when it stands further left.
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList texts;
    for (const Shown& part : shown) texts.append(part.text);
    return texts;
}

QString shownTexts(const QWidget& view) { return textsOf(view).join(QStringLiteral(", ")); }

// An alert or action sheet (the root view of an alert controller): a dialog read by its first
// text, the title.
class AlertInterface : public QAccessibleWidget {
public:
    explicit AlertInterface(View* alert) : QAccessibleWidget(alert, QAccessible::Dialog) {}
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty()) return QAccessibleWidget::text(kind);
        const QStringList texts = textsOf(*widget());
        // The title is the topmost label, hence the first text. Without a title its label is
        // hidden and the message takes its place; an alert without texts is read as "Alert".
        return texts.isEmpty() ? QStringLiteral("Alert") : texts.front();
    }
};

// A label the platform draws itself: read as its text.
class LabelInterface : public QAccessibleWidget {
public:
    explicit LabelInterface(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        // Both a given name and the other kinds of text, such as the description, are left to Qt.
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        return ui::text(static_cast<Label*>(widget())->text());
    }
};

// Built directly on QAccessibleWidget, unlike most of the controls, so the widgets inside a cell
// stay listed as its children. The cell asks its table for its row at each query and keeps no
// index path.
class CellInterface : public QAccessibleWidget {
public:
    explicit CellInterface(TableViewCell* cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}
    // Unless the cell was named (a card), it reads as the texts it shows.
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        if (!cell()->accessibleName().isEmpty()) return cell()->accessibleName();
        return shownTexts(*cell());
    }
    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        current.selectable = true;
        current.selected = cell()->isSelected();
        TableView* table = cell()->tableView();
        const auto row = table != nullptr ? table->indexPathForCell(*cell()) : std::nullopt;
        // The keyboard focus is held by the table, not by the cell. A cell counts as focused when
        // the table has the focus and its focused row is the one this cell shows; a cell without a
        // table or row never does.
        current.focused = row && table->hasFocus() && table->indexPathForFocusedRow() == row;
        return current;
    }
    // A tap, and the row's swipe actions by their titles (assistive technology cannot swipe).
    QStringList actionNames() const override {
        // A row with the swipe actions Delete and Flag offers press, Delete and Flag. A cell that
        // belongs to no row offers the press alone, and doAction then ignores it.
        QStringList names{pressAction()};
        TableView* table = cell()->tableView();
        const auto row = table != nullptr ? table->indexPathForCell(*cell()) : std::nullopt;
        if (row) {
            for (const std::string& title : table->swipeActionTitles(*row)) names.append(ui::text(title));
        }
        return names;
    }
    void doAction(const QString& name) override {
        TableView* table = cell()->tableView();
        // The row is looked up again and not remembered from actionNames, since the table may have
        // changed between the two calls.
        const auto row = table != nullptr ? table->indexPathForCell(*cell()) : std::nullopt;
        if (!row || !table->isEnabled()) return;
        if (name == pressAction()) {
            table->userTapRow(*row);
        } else {
            // Every name other than press is taken as a swipe action's title, in the same spelling
            // that actionNames gave out.
            table->userPerformSwipeAction(*row, name.toStdString());
        }
    }

private:
    TableViewCell* cell() const { return static_cast<TableViewCell*>(widget()); }
};

class TabBarButtonInterface : public PieceInterface {
public:
    explicit TabBarButtonInterface(TabBarButton* button) : PieceInterface(button, QAccessible::PageTab) {}
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return PieceInterface::text(kind);
        const TabBarItem* item = button()->item();
        // The button's own accessible name comes first, then that of its item. Without an item the
        // name stays empty.
        return nameOr(item != nullptr ? ui::text(item->accessibleName()) : QString());
    }
    QAccessible::State state() const override {
        QAccessible::State current = PieceInterface::state();
        current.selectable = true;
        current.selected = button()->isSelectedTab();
        return current;
    }

protected:
    bool act(const QString& name) override {
        if (name != pressAction()) return false;
        button()->click();
        return true;
    }

private:
    TabBarButton* button() const { return static_cast<TabBarButton*>(widget()); }
};

class TabBarInterface : public GroupInterface {
public:
    explicit TabBarInterface(TabBar* bar) : GroupInterface(bar, QAccessible::PageTabList) {}

protected:
    QList<QWidget*> parts() const override {
        auto* bar = static_cast<TabBar*>(widget());
        QList<QWidget*> buttons;
        for (int index = 0; index < bar->count(); ++index) {
            // A missing button is left out, as parts() must not hold nulls.
            if (TabBarButton* button = bar->button(index)) buttons.append(button);
        }
        return buttons;
    }
};

class BarButtonInterface : public PieceInterface {
public:
    explicit BarButtonInterface(BarButton* button) : PieceInterface(button, QAccessible::PushButton) {}
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return PieceInterface::text(kind);
        // A back button is named without looking at its item: by the name given to it, else by its
        // text, else by "Back", so that one showing only an arrow still has a name.
        if (button()->isBackButton()) {
            const QString title = button()->text();
            return nameOr(title.isEmpty() ? QStringLiteral("Back") : title);
        }
        const BarButtonItem* item = button()->item();
        return nameOr(item != nullptr ? ui::text(item->accessibleName()) : QString());
    }

protected:
    bool act(const QString& name) override {
        if (name != pressAction()) return false;
        button()->click();
        return true;
    }

private:
    BarButton* button() const { return static_cast<BarButton*>(widget()); }
};

// A spin box without children: the value joins the selected rows of all components, while the
// actions move one component at a time.
class PickerInterface : public PieceInterface {
public:
    explicit PickerInterface(PickerView* picker) : PieceInterface(picker, QAccessible::SpinBox) {}
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Value) return PieceInterface::text(kind);
        // Two components showing 7 and 30 give the value "7, 30".
        QStringList rows;
        for (int component = 0; component < picker()->numberOfComponents(); ++component)
            rows.append(
                ui::text(picker()->titleForRow(picker()->selectedRowInComponent(component), component)));
        return rows.join(QStringLiteral(", "));
    }

protected:
    QStringList ownActions() const override { return {increaseAction(), decreaseAction()}; }
    bool act(const QString& name) override {
        // A negative focused component means that none has the focus; the actions then work on the
        // first one.
        const int component = std::max(0, picker()->focusedComponent());
        if (name == increaseAction()) {
            // Increase asks for the next row and decrease for the one before, so from row 4 they
            // ask for 5 and 3. The number is passed on without a range check: decreasing at row 0
            // asks userSelectRow for -1.
            picker()->userSelectRow(picker()->selectedRowInComponent(component) + 1, component);
        } else if (name == decreaseAction()) {
            picker()->userSelectRow(picker()->selectedRowInComponent(component) - 1, component);
        } else {
            return false;
        }
        return true;
    }

private:
    PickerView* picker() const { return static_cast<PickerView*>(widget()); }
};

// Qt takes over the returned interface and keeps it for the object. Null means that this factory
// has no answer, and Qt goes on to its other ones. The class name is ignored, since the casts
// below also recognise derived classes.
QAccessibleInterface* makeInterface(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    // The most derived class is asked first: the checks go by the platform's classes, whatever
    // a screen derives from them.
    if (auto* button = qobject_cast<Button*>(widget)) return new ButtonInterface(button);
    if (auto* control = qobject_cast<Switch*>(widget)) return new SwitchInterface(control);
    if (auto* slider = qobject_cast<Slider*>(widget)) return new SliderInterface(slider);
    if (auto* segmented = qobject_cast<SegmentedControl*>(widget))
        return new SegmentedControlInterface(segmented);
    if (auto* table = qobject_cast<TableView*>(widget)) return new TableInterface(table);
    if (auto* cell = qobject_cast<TableViewCell*>(widget)) return new CellInterface(cell);
    if (auto* tab = qobject_cast<TabBarButton*>(widget)) return new TabBarButtonInterface(tab);
    if (auto* bar = qobject_cast<TabBar*>(widget)) return new TabBarInterface(bar);
    if (auto* barButton = qobject_cast<BarButton*>(widget)) return new BarButtonInterface(barButton);
    if (auto* picker = qobject_cast<PickerView*>(widget)) return new PickerInterface(picker);
    if (auto* label = qobject_cast<Label*>(widget)) return new LabelInterface(label);
    // The root of an alert has no class of its own to test for, so it is known by the object name
    // that AlertController::loadView gives it. The two strings have to stay the same.
    if (auto* view = qobject_cast<View*>(widget); view != nullptr && view->objectName() == QLatin1String("alert"))
        return new AlertInterface(view);
    // Only a button whose direct parent is a segmented control is a segment. Other plain buttons,
    // such as those of an alert, get Qt's own interface.
    if (auto* segment = qobject_cast<QAbstractButton*>(widget)) {
        if (auto* owner = qobject_cast<SegmentedControl*>(segment->parentWidget()))
            return new SegmentInterface(segment, owner);
    }
    return nullptr;
}

}  // namespace

void installAccessibility() {
    // The initialiser of a local static runs once, on the first call, so each control may call
    // this function without keeping track of the others.
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace peregra::platform::ui
