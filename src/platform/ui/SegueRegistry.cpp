/*
 * Keeps segues in registration order and searches them from the newest back, so a later entry
 * hides an earlier match without removing it.
 */
#include "platform/ui/SegueRegistry.h"

namespace peregra::platform::ui {

void SegueRegistry::add(Entry entry) { entries_.push_back(std::move(entry)); }

const SegueRegistry::Entry* SegueRegistry::find(const ViewController& source,
                                                const std::string& identifier) const {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->identifier == identifier && entry->matchesSource && entry->matchesSource(source)) {
            // The pointer leads into the vector, so it must not be kept across a later add or
            // removeAll.
            return &*entry;
        }
    }
    return nullptr;
}

void SegueRegistry::removeAll() { entries_.clear(); }

}  // namespace peregra::platform::ui
