#pragma once

#include <functional>
#include <string>

#include "api/CallOutcome.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {
class Button;
class Label;
}  // namespace peregra::platform::ui

namespace peregra {

// What a list shows for a load that failed: a headline and, beneath it, the failure's own words
// when the headline is not already them.
struct LoadFailure {
    std::string headline;
    std::string detail;

    // A transfer that never got an answer reads "Cannot reach the route server", with its own
    // description beneath; an answer that could not be used reads as its own description.
    template <class T>
    static LoadFailure of(const CallOutcome<T>& outcome) {
        return of(outcome.answeredStatus != 0 || outcome.status != CallStatus::failed, outcome.description,
                  outcome.serverText);
    }
    static LoadFailure of(bool reachedServer, const std::string& description,
                          const std::optional<std::string>& serverText);

    bool operator==(const LoadFailure&) const = default;
};

// The row at the end of a list whose load failed: the failure, centred and wrapped to the list's
// width, and a "Try again" button. It takes the height its texts need at its width.
class LoadFailureView : public platform::ui::View {
    Q_OBJECT

public:
    LoadFailureView(const LoadFailure& failure, int width, std::function<void()> tryAgain);
    ~LoadFailureView() override;

    const LoadFailure& failure() const { return failure_; }
    platform::ui::Label& headlineLabel() const { return *headline_; }
    platform::ui::Label& detailLabel() const { return *detail_; }
    platform::ui::Button& tryAgainButton() const { return *tryAgain_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the parts for `width` and returns the height they take.
    int layoutFor(int width);

    LoadFailure failure_;
    platform::ui::Label* headline_ = nullptr;
    platform::ui::Label* detail_ = nullptr;
    platform::ui::Button* tryAgain_ = nullptr;
};

}  // namespace peregra
