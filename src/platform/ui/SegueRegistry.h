#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Segue.h"

namespace peregra::platform::ui {

// The segues of an interface: for a kind of source screen and an identifier, how to make the
// destination (a new screen, adopted by the stack or the presenter that shows it) and how to
// show it. Filled by whoever builds the interface, and handed to its outermost screen
// (ViewController::setSegueRegistry); a later registration of the same source
// kind and identifier takes precedence.
class SegueRegistry {
public:
    using DestinationFactory = std::function<ViewController*()>;
    using SourceMatcher = std::function<bool(const ViewController&)>;

    struct Entry {
        std::string identifier;
        SegueKind kind;
        DestinationFactory makeDestination;
        SourceMatcher matchesSource;
    };

    // Registers a segue from every screen that is a `Source` (or derives from it).
    template <class Source>
    void registerSegue(const std::string& identifier, SegueKind kind, DestinationFactory makeDestination) {
        add(Entry{identifier, kind, std::move(makeDestination), [](const ViewController& source) {
                      return dynamic_cast<const Source*>(&source) != nullptr;
                  }});
    }
    void add(Entry entry);
    // The segue `identifier` of `source`, or null.
    const Entry* find(const ViewController& source, const std::string& identifier) const;
    void removeAll();

private:
    std::vector<Entry> entries_;
};

}  // namespace peregra::platform::ui
