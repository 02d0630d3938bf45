#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Result.h"

namespace peregra::platform::keychain {

class OwnerOnlyFile;

// The secure credential storage: named secrets (texts) of one service. Kept by the desktop's
// Secret Service through QtKeychain; where no Secret Service is on the session bus, in an
// owner-only file in the application's data directory instead (see OwnerOnlyFile), which the
// shared store says once on the diagnostic output.
//
// Operations are asked and answered on the main thread: each hands its completion exactly one
// outcome later, never inside the call, in the order they were asked. A failure is also written
// as one diagnostic line; neither the line nor the message ever holds a secret.
class Keychain {
public:
    enum class Backend { secretService, ownerOnlyFile };

    using ReadCompletion = std::function<void(foundation::Result<std::optional<std::string>>)>;
    using Completion = std::function<void(foundation::Result<std::monostate>)>;

    // The store of the application (its name is the service), on the backend chosen the first
    // time it is asked for.
    static Keychain& shared();

    // `fallbackFile` is where the owner-only file backend keeps its items.
    Keychain(std::string service, Backend backend, std::filesystem::path fallbackFile);
    ~Keychain();
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    Backend backend() const { return backend_; }
    const std::string& service() const { return service_; }

    // The item `name`; success without a value when there is none.
    void read(const std::string& name, ReadCompletion completion);
    // Sets the item `name`, replacing what it held.
    void write(const std::string& name, const std::string& value, Completion completion = {});
    // Removes the item `name`; removing one that is not there succeeds.
    void remove(const std::string& name, Completion completion = {});

    // Whether a Secret Service is registered on the session bus now.
    static bool secretServiceReachable();
    // Whether this process can have a session bus at all, by the bus library's own rules: an
    // address in DBUS_SESSION_BUS_ADDRESS, the socket "bus" in XDG_RUNTIME_DIR, or an X display
    // to start one for. Without any of them no connection is tried (which costs a thread).
    static bool sessionBusConceivable();
    // Where the shared store keeps its items when it has no Secret Service.
    static std::filesystem::path defaultFallbackFile();

private:
    std::string service_;
    Backend backend_;
    std::unique_ptr<OwnerOnlyFile> file_;
};

}  // namespace peregra::platform::keychain
