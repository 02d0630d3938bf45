#pragma once

#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Segue.h"

namespace peregra::platform::ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class SegueRegistry;
class TabBarController;
class TabBarItem;
class View;

// A screen. Owned the Qt way: the window owns its root screen, a container its children, a
// presenter what it presents; each adopting call takes the screen made with `new` and makes
// itself its QObject parent. A screen let go (popped, removed, replaced, dismissed) is deleted
// with deleteLater while its old owner still parents it, so a handler of its own may finish and
// nothing leaks should the loop never run again. Completions that may outlive a screen hold a
// QPointer to it or are connected with it as their context.
//
// The view is made on first access: loadView (by default a plain white view), then
// viewDidLoad. Containers call the appearance callbacks in the phone platform's order, the
// arriving screen's view loaded first: for a push or pop the leaving screen's
// viewWillDisappear, the arriving screen's viewWillAppear, the leaving screen's
// viewDidDisappear, the arriving screen's viewDidAppear; for a tab switch the arriving
// screen's viewWillAppear, the leaving screen's viewWillDisappear and viewDidDisappear, the
// arriving screen's viewDidAppear. A screen is told it appears only while it is in a shown
// window.
class ViewController : public QObject {
    Q_OBJECT

public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // --- The view
    View* view();
    View* viewIfLoaded() const;
    bool isViewLoaded() const;
    void loadViewIfNeeded();

    // --- Title, bar items
    const std::string& title() const;
    // Sets the navigation item's title too.
    void setTitle(const std::string& title);
    NavigationItem& navigationItem();
    TabBarItem& tabBarItem();
    // The standard edit button: "Edit" outside editing, "Done" (bold) in it; a tap calls
    // setEditing(!isEditing(), true).
    std::shared_ptr<BarButtonItem> editButtonItem();
    bool isEditing() const { return editing_; }
    // Overrides call the base to keep the edit button's title in step.
    virtual void setEditing(bool editing, bool animated);

    // --- Containment (the parent owns its children)
    ViewController* parentViewController() const { return parent_; }
    // The nearest navigation controller / tab bar controller among the parents (null for none).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    const std::vector<ViewController*>& childViewControllers() const { return children_; }

    // --- Presentation
    // Shows `controller` over this screen inside the same window (not in a window of its own);
    // when this screen already presents one, over the topmost of that chain. The presenter owns
    // `controller` from then on. `completion` runs once it is shown.
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presents or, when it presents nothing, this screen itself
    // (with everything it presents), or the presented container it sits in. The dismissed
    // screen is deleted once control is back in the event loop.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const;
    // The screen presented frontmost in `window` (the last presentation still shown), or null.
    static ViewController* frontPresented(const QWidget& window);
    ViewController* presentingViewController() const { return presenting_; }
    // How a presented screen covers its presenter: overCurrentContext (alerts, sheets) leaves the
    // presenter in place; fullScreen takes it off the screen (it disappears, and appears again
    // when the presented screen is dismissed).
    enum class ModalPresentationStyle { overCurrentContext, fullScreen };
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // A modal screen is not dismissed by a tap outside it.
    bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }
    // Whether what is shown on behalf of this screen (a search controller's results) covers
    // only this screen rather than the whole window. Search results show in the owning screen
    // itself in this layer, so nothing else reads it yet.
    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool defines) { definesPresentationContext_ = defines; }

    // --- Segues
    // The segues of this screen and of every screen inside it or presented over it, unless one
    // of those has its own: the interface's builder hands them to its outermost screen.
    void setSegueRegistry(std::shared_ptr<const SegueRegistry> segues);
    // The registry performSegue reads: this screen's, else the nearest one outwards (its
    // containers, then the screen presenting the outermost of them, and so on); null for none.
    const SegueRegistry* segueRegistry() const;
    // Performs the segue `identifier`: registered for this screen (segueRegistry()), it makes
    // the destination, calls prepareForSegue, then shows the destination (push onto the
    // navigation stack, or present); otherwise, when a screen below or behind this one takes
    // it as an unwind (addUnwindAction), it calls prepareForSegue, that screen's unwind action,
    // then pops and dismisses back to it. Returns false (with a Qt warning) when neither exists.
    bool performSegue(const std::string& identifier, const std::any& sender = {});
    virtual void prepareForSegue(Segue& segue, const std::any& sender);
    // Makes this screen the target of the unwind segue `identifier`.
    void addUnwindAction(const std::string& identifier, std::function<void(Segue&)> action);
    bool canPerformUnwindSegue(const std::string& identifier) const;

    // --- For containers
    // Links `child` below this screen, which owns it from then on; its view is placed by the
    // caller.
    void addChildViewController(ViewController* child);
    // Unlinks this screen from its parent, which stays its QObject parent until another owner
    // adopts it (containers that let a screen go delete it later).
    void removeFromParentViewController();
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Whether the screen appeared (viewDidAppear ran) and did not disappear since.
    bool isAppeared() const { return appearance_ == Appearance::appeared; }
    bool isAppearingOrAppeared() const {
        return appearance_ == Appearance::appearing || appearance_ == Appearance::appeared;
    }

protected:
    // Makes the view. Overrides call setView; the default makes a white View.
    virtual void loadView();
    void setView(View* view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // The children that appear and disappear with this screen: by default none; a navigation
    // controller's top screen, a tab bar controller's selected screen.
    virtual std::vector<ViewController*> childrenForAppearance() const { return {}; }
    // Called as this screen starts to appear, before viewWillAppear: containers put the
    // views of the children that appear with them in place (loading them).
    virtual void placeChildrenForAppearance() {}
    // Places this screen's view when it is presented: `host` covers the window. By default the
    // view fills it and follows its size.
    virtual void placeInPresentation(View& host);
    // How the containers make themselves known to the screens in them without this class knowing
    // theirs: a navigation controller and a tab bar controller name themselves, and a navigation
    // controller gives its stack (from the root up), pushes onto it and pops back to a screen.
    virtual NavigationController* asNavigationController() { return nullptr; }
    virtual TabBarController* asTabBarController() { return nullptr; }
    virtual std::vector<ViewController*> stackedViewControllers() const { return {}; }
    virtual void pushOntoStack(ViewController* /*controller*/, bool /*animated*/) {}
    virtual void popStackTo(ViewController& /*controller*/, bool /*animated*/) {}
    // Tells a container that `child`, one of its children, is being destroyed, so it drops it
    // from its own lists.
    virtual void childDestroyed(ViewController& /*child*/) {}
    // Hides a screen's view, takes it out of its container's, unlinks it and deletes it once
    // control is back in the event loop.
    static void letGo(ViewController& gone);

private:
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    bool performUnwind(const std::string& identifier, const std::any& sender);
    // The nearest navigation controller among this screen and its parents.
    ViewController* enclosingStack();

    QPointer<View> view_;
    std::unique_ptr<NavigationItem> navigationItem_;
    std::unique_ptr<TabBarItem> tabBarItem_;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    bool editing_ = false;
    bool modalInPresentation_ = false;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::overCurrentContext;
    // The outermost container of this screen, when what this screen presents covers it.
    ViewController* coveredByPresented_ = nullptr;
    bool definesPresentationContext_ = false;
    ViewController* parent_ = nullptr;
    std::vector<ViewController*> children_;
    ViewController* presented_ = nullptr;  // owned; clears this link as it goes
    ViewController* presenting_ = nullptr;
    QPointer<QWidget> presentationHost_;  // the overlay showing presented_, owned by the window
    std::map<std::string, std::function<void(Segue&)>> unwindActions_;
    std::shared_ptr<const SegueRegistry> segues_;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
    std::string title_;
};

}  // namespace peregra::platform::ui
