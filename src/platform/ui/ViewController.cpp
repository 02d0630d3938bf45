#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QEvent>
#include <QtGlobal>
#include <utility>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenSize.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {

namespace {

// Covers the window and follows its size; what a presented screen is shown in.
class PresentationHost : public View {
public:
    PresentationHost(QWidget& window, ViewController& presented) : View(&window), presented_(&presented) {
        setObjectName(QStringLiteral("presentationHost"));
        setFrame(QRectF(window.rect()));
        window.installEventFilter(this);
        raise();
        show();
    }

    ViewController* presented() const { return presented_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setFrame(QRectF(parentWidget()->rect()));
        }
        return false;
    }

private:
    QPointer<ViewController> presented_;
};

}  // namespace

ViewController::ViewController()
    : navigationItem_(std::make_unique<NavigationItem>()), tabBarItem_(std::make_unique<TabBarItem>()) {}

ViewController::~ViewController() {
    if (ViewController* parent = parent_) {
        removeFromParentViewController();
        parent->childDestroyed(*this);
    }
    // Deleted while shown by its presenter: the presenter's overlay goes with it.
    if (presenting_ != nullptr && presenting_->presented_ == this) {
        if (View* shown = view_.data()) shown->setParent(nullptr);
        presenting_->presented_ = nullptr;
        delete presenting_->presentationHost_.data();
        presenting_->coveredByPresented_ = nullptr;
    }
    if (ViewController* shown = presented_) {
        shown->presenting_ = nullptr;
        if (View* shownView = shown->view_.data()) shownView->setParent(nullptr);
    }
    delete presentationHost_.data();
    // Each screen deletes its own view, as a window and a presenter leave it to the screen: a
    // child's view placed in this one is taken out first, so that it is still whole when the
    // child's own destructor runs and lets its widgets go.
    for (ViewController* child : children_) {
        child->parent_ = nullptr;
        if (child->view_ != nullptr && view_ != nullptr && view_->isAncestorOf(child->view_))
            child->view_->setParent(nullptr);
    }
    delete view_.data();
}

View* ViewController::view() {
    if (view_ == nullptr) {
        loadView();
        if (view_ == nullptr) {
            auto* fallback = new View();
            setView(fallback);
        }
        viewDidLoad();
    }
    return view_.data();
}

View* ViewController::viewIfLoaded() const { return view_.data(); }

bool ViewController::isViewLoaded() const { return view_ != nullptr; }

void ViewController::loadViewIfNeeded() { view(); }

void ViewController::loadView() {
    auto* made = new View();
    made->setBackgroundColor(Qt::white);
    made->setSize(ScreenSize::defaultWidth, ScreenSize::defaultHeight);
    setView(made);
}

void ViewController::setView(View* view) {
    if (view_ == view) return;
    delete view_.data();
    view_ = view;
    if (view != nullptr) view->ownedByController_ = true;
}

const std::string& ViewController::title() const { return title_; }

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() { return *navigationItem_; }

TabBarItem& ViewController::tabBarItem() { return *tabBarItem_; }

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    if (!editButtonItem_) {
        // The item may be held by others after this screen has gone.
        QPointer<ViewController> self(this);
        editButtonItem_ = BarButtonItem::makeSystem(BarButtonItem::SystemItem::edit, [self](BarButtonItem&) {
            if (ViewController* screen = self.data()) screen->setEditing(!screen->isEditing(), true);
        });
        if (editing_) {
            editButtonItem_->setTitle(tr("Done").toStdString());
            editButtonItem_->setStyle(BarButtonItem::Style::done);
        }
    }
    return editButtonItem_;
}

void ViewController::setEditing(bool editing, bool /*animated*/) {
    editing_ = editing;
    if (editButtonItem_) {
        editButtonItem_->setTitle((editing ? tr("Done") : tr("Edit")).toStdString());
        editButtonItem_->setStyle(editing ? BarButtonItem::Style::done : BarButtonItem::Style::plain);
    }
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (auto* navigation = ancestor->asNavigationController()) return navigation;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (auto* tabs = ancestor->asTabBarController()) return tabs;
    }
    return nullptr;
}

ViewController* ViewController::enclosingStack() {
    ViewController* stack = this;
    while (stack != nullptr && stack->asNavigationController() == nullptr) stack = stack->parent_;
    return stack;
}

void ViewController::addChildViewController(ViewController* child) {
    if (child == nullptr || child == this) return;
    if (child->parent_ == this) return;
    if (child->parent_ != nullptr) child->removeFromParentViewController();
    child->parent_ = this;
    child->setParent(this);
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (parent == nullptr) return;
    parent_ = nullptr;
    std::erase(parent->children_, this);
}

void ViewController::letGo(ViewController& gone) {
    if (View* goneView = gone.viewIfLoaded()) {
        goneView->hide();
        goneView->setParent(nullptr);
    }
    gone.removeFromParentViewController();
    // Later, as the screen may be let go from one of its own handlers; its old owner still
    // parents it meanwhile, so it goes with that owner should the loop never run again.
    gone.deleteLater();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (isAppearingOrAppeared()) return;
        loadViewIfNeeded();
        appearance_ = Appearance::appearing;
        appearanceAnimated_ = animated;
        placeChildrenForAppearance();
        viewWillAppear(animated);
    } else {
        if (!isAppearingOrAppeared()) return;
        appearance_ = Appearance::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (ViewController* child : childrenForAppearance()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (ViewController* child : childrenForAppearance()) child->endAppearanceTransition();
}

void ViewController::placeInPresentation(View& host) {
    View* shown = view();
    host.addSubview(shown);
    shown->setFrame(host.bounds());
    shown->setAutoresizingMask(flexibleWidth | flexibleHeight);
    shown->show();
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion) {
    if (controller == nullptr || controller == this) return;
    if (presented_) {
        ViewController* top = presented_;
        while (top->presented_ != nullptr) top = top->presented_;
        top->present(controller, animated, std::move(completion));
        return;
    }
    if (controller->presenting_ != nullptr || controller->parent_ != nullptr) {
        qWarning("Cannot present a screen that is already shown elsewhere");
        return;
    }
    QWidget* window = view()->window();
    auto* host = new PresentationHost(*window, *controller);
    presentationHost_ = host;
    presented_ = controller;
    controller->setParent(this);
    controller->presenting_ = this;
    controller->loadViewIfNeeded();
    controller->placeInPresentation(*host);
    // A screen appears only in a shown window; the presenter stays in place underneath unless
    // the presented screen covers it.
    const bool shown = window->isVisible();
    ViewController* covered = nullptr;
    if (controller->modalPresentationStyle_ == ModalPresentationStyle::fullScreen) {
        covered = this;
        while (covered->parent_ != nullptr) covered = covered->parent_;
        coveredByPresented_ = covered;
    }
    if (shown) controller->beginAppearanceTransition(true, animated);
    if (covered != nullptr) {
        covered->beginAppearanceTransition(false, animated);
        if (covered->view_ != nullptr) covered->view_->hide();
    }
    if (shown) controller->endAppearanceTransition();
    if (covered != nullptr) covered->endAppearanceTransition();
    if (completion) completion();
}

ViewController* ViewController::presentedViewController() const { return presented_; }

ViewController* ViewController::frontPresented(const QWidget& window) {
    // Each presentation raises its host over the ones before it; a closed one is hidden.
    const QObjectList& children = window.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const auto* host = dynamic_cast<const PresentationHost*>(*child);
        if (host != nullptr && !host->isHidden() && host->presented() != nullptr) return host->presented();
    }
    return nullptr;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    if (!presented_) {
        // A screen inside a presented container closes the container.
        if (presenting_ != nullptr) {
            presenting_->dismiss(animated, std::move(completion));
        } else if (parent_ != nullptr) {
            parent_->dismiss(animated, std::move(completion));
        }
        return;
    }
    ViewController* leaving = presented_;
    if (leaving->presented_) leaving->dismiss(false, {});
    ViewController* uncovered = std::exchange(coveredByPresented_, nullptr);
    if (uncovered != nullptr && uncovered->view_ != nullptr) {
        uncovered->view_->show();
        if (uncovered->view_->window()->isVisible()) uncovered->beginAppearanceTransition(true, animated);
    }
    leaving->beginAppearanceTransition(false, animated);
    if (leaving->view_ != nullptr) {
        leaving->view_->hide();
        leaving->view_->setParent(nullptr);
    }
    if (presentationHost_ != nullptr) {
        presentationHost_->hide();
        presentationHost_->deleteLater();
    }
    presentationHost_ = nullptr;
    leaving->endAppearanceTransition();
    if (uncovered != nullptr) uncovered->endAppearanceTransition();
    leaving->presenting_ = nullptr;
    presented_ = nullptr;
    // Later, as it may be dismissed from one of its own handlers; this screen still owns it.
    leaving->deleteLater();
    if (completion) completion();
}

void ViewController::setSegueRegistry(std::shared_ptr<const SegueRegistry> segues) {
    segues_ = std::move(segues);
}

const SegueRegistry* ViewController::segueRegistry() const {
    // Up the parents; from the outermost of them on to the screen presenting it.
    const ViewController* current = this;
    while (current != nullptr) {
        if (current->segues_) return current->segues_.get();
        current = current->parent_ != nullptr ? current->parent_ : current->presenting_;
    }
    return nullptr;
}

bool ViewController::performSegue(const std::string& identifier, const std::any& sender) {
    const SegueRegistry* segues = segueRegistry();
    const SegueRegistry::Entry* entry = segues != nullptr ? segues->find(*this, identifier) : nullptr;
    if (entry == nullptr || entry->kind == SegueKind::unwind) {
        if (performUnwind(identifier, sender)) return true;
        qWarning("No segue with identifier \"%s\"", identifier.c_str());
        return false;
    }
    ViewController* destination = entry->makeDestination ? entry->makeDestination() : nullptr;
    if (destination == nullptr) {
        qWarning("The segue \"%s\" made no destination", identifier.c_str());
        return false;
    }
    // The source owns the destination until the stack or the presentation adopts it.
    destination->setParent(this);
    Segue segue(identifier, entry->kind, *this, destination);
    prepareForSegue(segue, sender);
    ViewController* stack = enclosingStack();
    if (entry->kind == SegueKind::show && stack != nullptr) {
        stack->pushOntoStack(destination, true);
    } else {
        present(destination, true);
    }
    return true;
}

void ViewController::prepareForSegue(Segue& /*segue*/, const std::any& /*sender*/) {}

void ViewController::addUnwindAction(const std::string& identifier, std::function<void(Segue&)> action) {
    unwindActions_[identifier] = std::move(action);
}

bool ViewController::canPerformUnwindSegue(const std::string& identifier) const {
    return unwindActions_.count(identifier) != 0;
}

bool ViewController::performUnwind(const std::string& identifier, const std::any& sender) {
    // The search goes outwards: up the parents (and down each navigation stack passed on the
    // way, from the top), then on to the presenting screen and its parents.
    const auto takesIt = [this, &identifier](ViewController& candidate) -> ViewController* {
        if (&candidate != this && candidate.canPerformUnwindSegue(identifier)) return &candidate;
        const std::vector<ViewController*> stack = candidate.stackedViewControllers();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            ViewController* entry = *it;
            if (entry != nullptr && entry != this && entry->canPerformUnwindSegue(identifier)) return entry;
        }
        return nullptr;
    };
    // Every screen outwards from this one: its parents, then the screen presenting the
    // outermost of them and its parents, and so on.
    std::vector<ViewController*> outwards;
    for (ViewController* level = this; level != nullptr;) {
        ViewController* next = nullptr;
        for (ViewController* current = level; current != nullptr; current = current->parentViewController()) {
            outwards.push_back(current);
            next = current->presentingViewController();
        }
        level = next;
    }
    ViewController* target = nullptr;
    for (ViewController* candidate : outwards) {
        target = takesIt(*candidate);
        if (target != nullptr) break;
    }
    if (target == nullptr) return false;

    Segue segue(identifier, SegueKind::unwind, *this, *target);
    prepareForSegue(segue, sender);
    auto action = target->unwindActions_[identifier];
    if (action) action(segue);

    // Back to the target: close what is presented over it, then pop its stack down to it.
    ViewController* targetRoot = target;
    while (ViewController* up = targetRoot->parentViewController()) targetRoot = up;
    // Whatever any screen of the target's containers presents goes (the target's stack may
    // have pushed the presenter above it).
    std::vector<ViewController*> containers{targetRoot};
    while (!containers.empty()) {
        ViewController* current = containers.back();
        containers.pop_back();
        if (current->presented_) current->dismiss(true);
        for (ViewController* child : current->children_) containers.push_back(child);
    }
    if (ViewController* stack = target->parent_ ? target->parent_->enclosingStack() : nullptr) {
        const std::vector<ViewController*> screens = stack->stackedViewControllers();
        if (screens.empty() || screens.back() != target) stack->popStackTo(*target, true);
    }
    return true;
}

}  // namespace peregra::platform::ui
