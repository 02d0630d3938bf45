#pragma once

#include <QEvent>
#include <QObject>

namespace peregra::test {

// Installed on a screen, keeps it after it has been let go (popped, dismissed) for the checks a
// test makes on it afterwards: it swallows the screen's deferred delete, and the screen's old
// owner deletes it as that owner goes. Remove it (or let it go out of scope) before the owner.
class KeepAfterClosing : public QObject {
protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::DeferredDelete;
    }
};

}  // namespace peregra::test
