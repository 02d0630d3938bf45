#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

class Button;
class SearchBar;
class SearchController;
class TextField;

// Told of what happens in a search bar.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    // The user pressed the keyboard's search key (Return).
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// Told whenever the search text or the active state changes.
class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResults(SearchController& searchController) = 0;
};

// A search field with a placeholder and, while its controller is active, a "Cancel" button.
class SearchBar : public View {
    Q_OBJECT

public:
    static constexpr double height = 44;

    explicit SearchBar(QWidget* parent = nullptr);
    ~SearchBar() override;

    // Nothing before any text was set or typed.
    std::optional<std::string> text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    // Not owned: must outlive the bar or be cleared.
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }
    SearchBarDelegate* delegate() const { return delegate_; }

    // The bar's own height at the current width.
    void sizeToFit();

    // For tests and screens: the field (QTest::keyClicks on its line edit types as the user
    // does) and the cancel button, shown only while active.
    TextField& textField() const { return *field_; }
    Button& cancelButton() const { return *cancel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SearchController;
    void setShowsCancelButton(bool shows);
    void layoutParts();

    TextField* field_ = nullptr;
    Button* cancel_ = nullptr;
    bool hasText_ = false;
    SearchBarDelegate* delegate_ = nullptr;
};

// A search bar and its state, shown in the navigation item of the screen that owns it
// (NavigationItem::setSearchController): the bar sits below the navigation bar and stays there
// while the list scrolls. The results show in the owning screen itself; the controller becomes
// active when the user starts editing the bar and inactive when "Cancel" is pressed (which
// clears the text) or by code. Every change of the text the user makes, and every change of
// the active state, is reported to the results updater.
class SearchController : public QObject {
    Q_OBJECT

public:
    SearchController();
    ~SearchController() override;

    // Owned by the controller wherever it is shown.
    SearchBar& searchBar() const { return *bar_; }

    // Not owned: must outlive the controller or be cleared.
    void setSearchResultsUpdater(SearchResultsUpdating* updater) { updater_ = updater; }
    SearchResultsUpdating* searchResultsUpdater() const { return updater_; }

    bool isActive() const { return active_; }
    void setActive(bool active);

    // Whether the content under the bar is dimmed while the controller is active (on by
    // default). A screen that shows the results in its own list turns it off so that the list
    // stays readable and tappable. A tap on the veil ends the search.
    bool obscuresBackgroundDuringPresentation() const { return obscuresBackground_; }
    void setObscuresBackgroundDuringPresentation(bool obscures);
    // The veil while it shows, else null. Its Qt parent is set by the navigation controller.
    View* dimmingView() const;

signals:
    // The bar's place or the veil changed; the navigation controller lays itself out again.
    void presentationChanged();

private:
    void textChanged();
    void notify();
    void updateVeil();

    // Owned here. A shown bar has the navigation controller's view as its Qt parent, which may
    // go first; the guard then knows, and otherwise the destructor deletes the bar.
    SearchBar* const bar_;
    QPointer<SearchBar> barGuard_;
    QPointer<View> veil_;  // the same, for the veil
    SearchResultsUpdating* updater_ = nullptr;
    bool active_ = false;
    bool obscuresBackground_ = true;
};

}  // namespace peregra::platform::ui
