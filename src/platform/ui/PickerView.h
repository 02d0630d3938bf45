#pragma once

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

class FocusRing;
class PickerView;

// Tells a picker how many wheels (components) it has and how many rows each holds.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual int numberOfRowsInComponent(PickerView& pickerView, int component) = 0;
};

// Names a picker's rows and hears of the user's selections.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView& pickerView, int row, int component) = 0;
    // The user brought `row` of `component` to the selection band (never called for selections
    // made by code).
    virtual void didSelectRow(PickerView& /*pickerView*/, int /*row*/, int /*component*/) {}
};

// Side-by-side wheels of rows, each with one selected row in the band across the middle. The
// user turns a wheel with the mouse wheel or a vertical drag, or taps a row to bring it to the
// band. With the focus (Tab gives it), Up and Down turn the wheel under the focus ring a row,
// as the user's turn does, and Left and Right move the ring between wheels. It can sit anywhere
// a view can, an alert's view included. Data source and delegate are
// not owned and must outlive the picker or be cleared first.
class PickerView : public View {
    Q_OBJECT

public:
    static constexpr double rowHeight = 32;

    explicit PickerView(QWidget* parent = nullptr);
    explicit PickerView(const QRectF& frame, QWidget* parent = nullptr);
    ~PickerView() override;

    PickerViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PickerViewDataSource* dataSource);
    PickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PickerViewDelegate* delegate);

    // Asks the data source and the delegate again; selections are kept where the rows still
    // exist, else moved to the last row.
    void reloadAllComponents();
    int numberOfComponents() const { return static_cast<int>(components_.size()); }
    int numberOfRowsInComponent(int component) const;
    std::string titleForRow(int row, int component) const;

    // -1 for a component that does not exist or has no rows.
    int selectedRowInComponent(int component) const;
    // Selects by code: tells the delegate nothing.
    void selectRow(int row, int component, bool animated);
    // Does what the user's gesture does: selects the row and tells the delegate.
    void userSelectRow(int row, int component);

    // The wheel under the keyboard's focus ring (0 until moved).
    int focusedComponent() const { return focused_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Component {
        std::vector<std::string> titles;
        int selected = 0;
    };

    void setUp();
    int componentAt(double x) const;
    QRectF componentRect(int component) const;

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Component> components_;
    // A press that may become a drag: where it began and the rows turned so far.
    int pressedComponent_ = -1;
    double pressY_ = 0;
    int dragStartRow_ = 0;
    bool dragged_ = false;
    double wheelRemainder_ = 0;
    int focused_ = 0;
    FocusRing* focusRing_ = nullptr;
};

}  // namespace peregra::platform::ui
