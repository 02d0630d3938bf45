#pragma once

#include <memory>

#include "platform/objectstore/PersistentContainerProvider.h"
#include "platform/ui/Application.h"
#include "shell/AppSettings.h"

class QWidget;

namespace peregra {

class CoreDataManager;

// The application's delegate: hands the map kit its keys at launch and owns the local store's
// persistent container "Model", which it hands to `store` as it is made (at launch) and opens
// on first use.
class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::objectstore::PersistentContainerProvider {
public:
    AppDelegate(AppSettings settings, CoreDataManager& store);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Gives the map services and the places client their keys, writes the user's documents
    // directory as one diagnostic line and returns true.
    bool didFinishLaunching(platform::ui::Application& application) override;

    // The other life-cycle callbacks keep the defaults, which do nothing: in particular nothing
    // is saved on going to the background or terminating; the store saves at its own points.

    // The container "Model" with the store's data model, created and loaded on the first call.
    // A store that cannot be loaded ends the process (see AppDelegate.cpp).
    platform::objectstore::PersistentContainer& persistentContainer() override;

    // The application's window, set when the main interface is loaded; not owned here.
    QWidget* window = nullptr;

private:
    std::unique_ptr<platform::objectstore::PersistentContainer> persistentContainer_;
    AppSettings settings_;
    CoreDataManager& store_;
};

}  // namespace peregra
