/*
 * Keeps a stack of screens and shows the last one in a content area under a navigation bar.
 * Pushes, pops and stack replacements first edit stack_, then hand the leaving and arriving
 * screens to transition, which swaps the views, sends the appearance calls and may start a slide;
 * removed screens are let go only after that. Two refresh paths run beside this: refreshBar gives
 * the bar the top screen's item and a back title from the screen below, and layoutContent places
 * the bar, search bar, dimming view and screens. Both can be called at any time, since they return
 * early until the bar exists.
 */
#include "platform/ui/NavigationController.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(ViewController* root) {
    if (root != nullptr) {
        addChildViewController(root);
        stack_.emplace_back(root);
    }
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView() {
    // Owned through setView.
    auto* root = ContainerView::makeRoot([this] { layoutContent(); }, content_, "navigationContent");
    // Until this assignment bar_ is null, so a layout callback from the root does nothing:
    // layoutContent checks for it.
    bar_ = new NavigationBar(root);
    connect(bar_, &NavigationBar::lookChanged, this, [this] { layoutContent(); });
    // The view must be set before the explicit layout, because layoutContent returns while
    // isViewLoaded is false.
    setView(root);
    layoutContent();
    refreshBar();
}

// Asking for the bar loads the view, as loadView is what creates the bar.
NavigationBar& NavigationController::navigationBar() {
    loadViewIfNeeded();
    return *bar_;
}

std::vector<ViewController*> NavigationController::stackedViewControllers() const {
    std::vector<ViewController*> screens;
    screens.reserve(stack_.size());
    for (const auto& screen : stack_) screens.push_back(screen.get());
    return screens;
}

void NavigationController::pushOntoStack(ViewController* controller, bool animated) {
    pushViewController(controller, animated);
}

void NavigationController::popStackTo(ViewController& controller, bool animated) {
    popToViewController(controller, animated);
}

// Drops a screen that is destroyed while still on the stack. One already popped is no longer in
// stack_, so its destruction stops at the early return.
void NavigationController::childDestroyed(ViewController& child) {
    const auto gone = std::find(stack_.begin(), stack_.end(), &child);
    if (gone == stack_.end()) return;
    // Worked out before the erase, which invalidates the iterator.
    const bool wasTop = gone + 1 == stack_.end();
    stack_.erase(gone);
    if (wasTop) placeTop();
    refreshBar();
}

ViewController* NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

ViewController* NavigationController::rootViewController() const {
    return stack_.empty() ? nullptr : stack_.front().get();
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    if (stack_.empty()) return {};
    return {stack_.back().get()};
}

void NavigationController::placeChildrenForAppearance() { placeTop(); }

void NavigationController::placeTop() {
    if (!isViewLoaded() || stack_.empty()) return;
    ViewController* top = stack_.back().get();
    View* shown = top->view();
    if (shown->parentWidget() != content_) content_->addSubview(shown);
    shown->setFrame(content_->bounds());
    shown->show();
    shown->raise();
    // Screens below are hidden but keep their parent, so a pop only has to show them again.
    // Unloaded ones are skipped, so hiding never makes a view.
    for (const auto& below : stack_) {
        if (below.get() != top && below->isViewLoaded()) below->viewIfLoaded()->hide();
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    // Set before navigationBar(), which may load the view and lay it out using this flag.
    barHidden_ = hidden;
    navigationBar().setHidden(hidden);
    layoutContent();
}

// Computes all frames from the root's current size. In a root 600 high with no search, the content
// starts at 44 and is 556 high; under a hidden or see-through bar it starts at 0 and takes all
// 600. A search controller on the top screen overrides both and starts the content below its
// search bar.
void NavigationController::layoutContent() {
    if (!isViewLoaded() || bar_ == nullptr) return;
    View* root = viewIfLoaded();
    const double w = root->width();
    const double h = root->height();
    bar_->setFrame(QRectF(0, 0, w, NavigationBar::height));
    // A transparent, translucent bar lets the screen reach up under it.
    const bool under = (bar_->isTransparent() && bar_->isTranslucent()) || barHidden_;
    double top = under ? 0 : NavigationBar::height;
    // The top screen's search bar sits below the bar; the others' bars are hidden.
    SearchController* search = stack_.empty() ? nullptr : stack_.back()->navigationItem().searchController();
    // Direct children only: a search bar that a screen placed inside its own view is left alone.
    for (SearchBar* other : root->findChildren<SearchBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (search == nullptr || other != &search->searchBar()) other->hide();
    }
    if (search != nullptr) {
        // This runs on each layout, so the connection must be unique or one change would trigger
        // ever more layouts. Qt can only detect duplicates for member function slots, not for
        // lambdas.
        connect(search, &SearchController::presentationChanged, this, &NavigationController::layoutContent,
                Qt::UniqueConnection);
        SearchBar& searchBar = search->searchBar();
        // Changing a widget's parent hides it in Qt, hence the show() below.
        if (searchBar.parentWidget() != root) searchBar.setParent(root);
        searchBar.setFrame(QRectF(0, NavigationBar::height, w, SearchBar::height));
        searchBar.show();
        top = NavigationBar::height + SearchBar::height;
    }
    // A root shorter than the bars gives height 0: with h 30 and top 44, not -14.
    content_->setFrame(QRectF(0, top, w, std::max(0.0, h - top)));
    // The dimming view lives inside content_, so it covers the screen but neither the navigation
    // bar nor the search bar, which are children of the root.
    if (View* veil = search != nullptr ? search->dimmingView() : nullptr) {
        if (veil->parentWidget() != content_) veil->setParent(content_);
        veil->setFrame(content_->bounds());
        veil->show();
        veil->raise();
    }
    // Hidden screens are resized too, so they already fit when a pop reveals them.
    for (const auto& controller : stack_) {
        if (View* shown = controller->viewIfLoaded(); shown != nullptr && shown->parentWidget() == content_) {
            shown->setFrame(content_->bounds());
        }
    }
    // The content may start at 0, behind the bar, so the bar has to be on top.
    bar_->raise();
}

void NavigationController::refreshBar() {
    if (bar_ == nullptr) return;
    // Lower screens are watched as well, because the one below the top supplies the back button's
    // title and tint.
    for (const auto& controller : stack_) {
        connect(&controller->navigationItem(), &NavigationItem::changed, this,
                &NavigationController::refreshBar, Qt::UniqueConnection);
    }
    if (stack_.empty()) {
        bar_->showItem(nullptr, std::nullopt, QColor(), {});
        return;
    }
    ViewController* top = stack_.back().get();
    std::optional<std::string> backTitle;
    QColor backTint;
    if (stack_.size() > 1) {
        ViewController* below = stack_[stack_.size() - 2].get();
        // The back item wins even if its title is empty, then the screen's own title, then "Back".
        // With Home below Detail and no back item, Detail's button reads "Home".
        if (auto back = below->navigationItem().backBarButtonItem()) {
            backTitle = back->title();
            backTint = back->tintColor();
        } else if (!below->navigationItem().title().empty()) {
            backTitle = below->navigationItem().title();
        } else {
            backTitle = tr("Back").toStdString();
        }
    }
    // The layout follows because a new top item may bring or remove a search controller.
    bar_->showItem(&top->navigationItem(), backTitle, backTint, [this] { popViewController(true); });
    layoutContent();
}

// Callers change stack_ first, so the top of the stack is already the arriving screen. Either
// pointer may be null, when the stack was or becomes empty.
void NavigationController::transition(ViewController* leaving, ViewController* arriving, bool animated,
                                      bool pushing) {
    // Read once, so each begin call below gets its matching end call even if a screen's code
    // changes the state in between.
    const bool shown = isAppearingOrAppeared();
    // The arriving screen's view is made before anyone is told of the transition.
    if (shown && arriving != nullptr) arriving->loadViewIfNeeded();
    // What the leaving screen showed, to slide away over or under the arriving one.
    QPixmap before;
    if (shown && animated && View::animationsEnabled() && leaving != nullptr && leaving->isViewLoaded()) {
        // The picture must be taken before placeTop hides the leaving view.
        before = leaving->viewIfLoaded()->grab();
    }
    if (shown) {
        if (leaving != nullptr) leaving->beginAppearanceTransition(false, animated);
        if (arriving != nullptr) arriving->beginAppearanceTransition(true, animated);
    }
    // Off screen, placement is skipped for an arriving view that isn't loaded yet.
    if (isViewLoaded() && (shown || (arriving != nullptr && arriving->isViewLoaded()))) placeTop();
    // placeTop hides only screens still on the stack, so a popped one is hidden here.
    if (leaving != nullptr && leaving->isViewLoaded() && leaving != topViewController()) {
        leaving->viewIfLoaded()->hide();
    }
    refreshBar();
    if (!before.isNull() && arriving != nullptr && arriving->isViewLoaded()) {
        slide(before, *arriving->viewIfLoaded(), pushing);
    }
    // The end calls follow at once; they don't wait for the slide to finish.
    if (shown) {
        if (leaving != nullptr) leaving->endAppearanceTransition();
        if (arriving != nullptr) arriving->endAppearanceTransition();
    }
}

void NavigationController::slide(const QPixmap& before, View& arrivingView, bool pushing) {
    // Only the picture moves: the screens are already where they belong.
    auto* snapshot = new QLabel(content_);  // until it has slid away
    snapshot->setPixmap(before);
    snapshot->setGeometry(content_->rect());
    snapshot->show();
    const int width = content_->width();
    // The group is a child of the snapshot and goes away with it, along with its animations.
    auto* group = new QParallelAnimationGroup(snapshot);
    const auto move = [group](QObject* target, QPoint from, QPoint to) {
        auto* animation = new QPropertyAnimation(target, "pos", group);
        animation->setDuration(280);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(from);
        animation->setEndValue(to);
        group->addAnimation(animation);
    };
    // With a width of 300, a push brings the new view from 300 to 0 over the picture, which drifts
    // from 0 to -100. A pop reverses this: the picture leaves from 0 to 300 on top, while the view
    // below comes from -100 to 0.
    if (pushing) {
        snapshot->stackUnder(&arrivingView);
        move(&arrivingView, QPoint(width, 0), QPoint(0, 0));
        move(snapshot, QPoint(0, 0), QPoint(-width / 3, 0));
    } else {
        snapshot->raise();
        move(snapshot, QPoint(0, 0), QPoint(width, 0));
        move(&arrivingView, QPoint(-width / 3, 0), QPoint(0, 0));
    }
    arrivingView.move(pushing ? width : -width / 3, 0);
    // The arriving screen may be deleted while the slide is still running.
    QPointer<View> arrived(&arrivingView);
    connect(group, &QAbstractAnimation::finished, snapshot, [snapshot, arrived] {
        if (arrived) arrived->move(0, 0);
        // Deleted later, not at once, because the group sending this signal is the snapshot's
        // child.
        snapshot->deleteLater();
    });
    group->start();
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    if (controller == nullptr) return;
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        qWarning("Cannot push a screen that is already on the stack");
        return;
    }
    // Read before the new screen is added, or it would be its own leaving screen.
    ViewController* leaving = topViewController();
    addChildViewController(controller);
    stack_.emplace_back(controller);
    transition(leaving, controller, animated, true);
}

// Does nothing at the root, so the last screen is never popped.
ViewController* NavigationController::popViewController(bool animated) {
    if (stack_.size() <= 1) return nullptr;
    ViewController* leaving = stack_.back().data();
    stack_.pop_back();
    transition(leaving, topViewController(), animated, false);
    // Comes last, because transition still uses the leaving screen's view and makes its appearance
    // calls.
    letGo(*leaving);
    return leaving;
}

// With A, B, C, D on the stack, popping to B returns C and D and runs one transition, from D to B;
// C gets no appearance calls from it. The result is empty when the target is already on top or not
// on the stack.
std::vector<ViewController*> NavigationController::popToViewController(ViewController& controller,
                                                                       bool animated) {
    std::vector<ViewController*> popped;
    auto target = std::find(stack_.begin(), stack_.end(), &controller);
    if (target == stack_.end() || target + 1 == stack_.end()) return popped;
    // Collected before the erase, which removes these entries.
    for (auto it = target + 1; it != stack_.end(); ++it) popped.push_back(it->data());
    stack_.erase(target + 1, stack_.end());
    transition(popped.back(), topViewController(), animated, false);
    for (ViewController* gone : popped) letGo(*gone);
    return popped;
}

std::vector<ViewController*> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(*stack_.front(), animated);
}

// Going from A, B to A, C transitions from B to C, in the direction of a push, and then lets go of
// B alone, since A is in both stacks. Null entries are skipped.
void NavigationController::setViewControllers(const std::vector<ViewController*>& controllers,
                                              bool animated) {
    ViewController* leavingTop = topViewController();
    std::vector<QPointer<ViewController>> old = std::move(stack_);
    stack_.clear();
    for (ViewController* controller : controllers) {
        if (controller == nullptr) continue;
        addChildViewController(controller);
        stack_.emplace_back(controller);
    }
    ViewController* arriving = topViewController();
    // With the same top screen there is nothing to swap, but the screen below may differ, and with
    // it the back title.
    if (arriving != leavingTop)
        transition(leavingTop, arriving, animated, true);
    else
        refreshBar();
    for (const QPointer<ViewController>& gone : old) {
        // An old entry reads null if its screen was destroyed in the meantime.
        if (gone == nullptr || std::find(stack_.begin(), stack_.end(), gone) != stack_.end()) continue;
        letGo(*gone);
    }
}

}  // namespace peregra::platform::ui
