#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace peregra::platform::ui {

// A row of segments of which one is selected; a tap on another segment selects it and runs
// the action. With the focus, Left and Right move the focus ring from segment to segment (it
// starts on the selected one) and Space or Return selects the segment under it, as a tap does.
class SegmentedControl : public Control {
    Q_OBJECT

public:
    explicit SegmentedControl(std::vector<std::string> titles = {}, QWidget* parent = nullptr);
    ~SegmentedControl() override;

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegment(int index) const;
    void setTitles(std::vector<std::string> titles);
    // -1 when none is selected.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);

    // The segment under the keyboard's focus ring while the control has the focus, else -1.
    int focusedSegmentIndex() const;

    // The button of segment `index` (QTest::mouseClick on it taps as the user does).
    QAbstractButton* segmentButton(int index) const;

protected:
    void press() override;
    bool handleKey(QKeyEvent& event) override;
    QRect focusRingArea() const override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tintColorDidChange() override { update(); }

private:
    void rebuild();
    void layoutSegments();
    void choose(int index);

    std::vector<std::string> titles_;
    std::vector<QPointer<QAbstractButton>> buttons_;
    int selected_ = -1;
    int focused_ = -1;  // the keyboard's segment
};

}  // namespace peregra::platform::ui
