#pragma once

namespace peregra::platform::objectstore {

class PersistentContainer;

// Implemented by the object (usually the application delegate) that owns the application's
// persistent container, so that code further down can reach the container without knowing the
// owner's type.
class PersistentContainerProvider {
public:
    virtual ~PersistentContainerProvider() = default;

    // The container, created and loaded on the first call; every later call returns the same one.
    virtual PersistentContainer& persistentContainer() = 0;
};

}  // namespace peregra::platform::objectstore
