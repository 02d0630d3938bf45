#pragma once

#include <string>

namespace peregra::platform::ui {

class ViewController;

enum class SegueKind {
    show,            // pushed onto the source's navigation stack (presented when it has none)
    presentModally,  // presented over the source, covering the window
    unwind,          // back to a screen below the source that takes the identifier
};

// One transition between two screens, handed to prepareForSegue before it is carried out. A
// segue that makes its destination names it until it is shown (its source owns it meanwhile);
// an unwind only names a screen that already exists.
class Segue {
public:
    Segue(std::string identifier, SegueKind kind, ViewController& source, ViewController* madeDestination)
        : identifier_(std::move(identifier)),
          kind_(kind),
          source_(&source),
          destination_(madeDestination),
          madeDestination_(madeDestination) {}
    Segue(std::string identifier, SegueKind kind, ViewController& source, ViewController& destination)
        : identifier_(std::move(identifier)), kind_(kind), source_(&source), destination_(&destination) {}

    const std::string& identifier() const { return identifier_; }
    SegueKind kind() const { return kind_; }
    ViewController& source() const { return *source_; }
    ViewController& destination() const { return *destination_; }
    // The destination the segue made, to be shown; null for an unwind.
    ViewController* madeDestination() const { return madeDestination_; }
    // The destination as a T, or null when it is another kind of screen.
    template <class T>
    T* destinationAs() const {
        return dynamic_cast<T*>(destination_);
    }
    template <class T>
    T* sourceAs() const {
        return dynamic_cast<T*>(source_);
    }

private:
    std::string identifier_;
    SegueKind kind_;
    ViewController* source_;
    ViewController* destination_;
    ViewController* madeDestination_ = nullptr;
};

}  // namespace peregra::platform::ui
