#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace peregra::platform::ui {

// A row of segments of which one is selected; a tap on another segment selects it and runs
// the action.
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

    // The button of segment `index` (QTest::mouseClick on it taps as the user does).
    QAbstractButton* segmentButton(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tintColorDidChange() override { update(); }

private:
    void rebuild();
    void layoutSegments();

    std::vector<std::string> titles_;
    std::vector<QPointer<QAbstractButton>> buttons_;
    int selected_ = -1;
};

}  // namespace peregra::platform::ui
