/*
 * Stores, fetches and deletes named secrets through one of two backends fixed at construction:
 * QtKeychain jobs, or a JSON file handled by OwnerOnlyFile. The shared store picks its backend
 * once, by probing the session bus over a short-lived connection. Each operation first builds the
 * phrase its failure line would use, then does its work and ends in deliver(), which logs a
 * failure before it calls the completion. File work is finished before the operation returns and
 * only the answer goes through dispatchMain; a keychain job is answered from its finished signal.
 */
#include "platform/keychain/Keychain.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdlib>
#include <system_error>

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/MainQueue.h"
#include "platform/keychain/KeychainLog.h"
#include "platform/keychain/OwnerOnlyFile.h"

namespace peregra::platform::keychain {

namespace {

using foundation::diagnostic;
using foundation::dispatchMain;
using foundation::Result;

constexpr const char* secretServiceName = "org.freedesktop.secrets";

// Writes the failure's line and hands it on.
template <class Outcome, class Completion>
void deliver(Completion completion, Outcome outcome, const std::string& doing) {
    // Logging comes first because the outcome is moved into the completion below and its error
    // text can't be read afterwards.
    if (!outcome.ok())
        diagnostic(lcKeychain(), QtWarningMsg, "Credential store: cannot " + doing + ": " + outcome.error());
    // An empty completion is allowed, as write and remove default to one; a failure has then still
    // been logged.
    if (completion) completion(std::move(outcome));
}

// described("read", "token") gives: read "token", so the failure line begins: Credential store:
// cannot read "token". Only the item's name goes in, never its value.
std::string described(const std::string& action, const std::string& name) {
    return action + " \"" + name + "\"";
}

// Runs one QtKeychain job; `finished` reads its outcome once it is done. Jobs run one after
// another in the order they were started.
template <class Job>
void run(Job* job, const std::string& name, std::function<void(Job&)> finished) {
    // The job deletes itself after it has finished, so callers must not delete it or keep the
    // pointer.
    job->setAutoDelete(true);
    // With the fallback off, QtKeychain reports an error when it has no secure store, instead of
    // saving the secret in plain settings.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(name));
    // Connected before start() so that the finish can't be missed. The downcast holds because the
    // only sender is this very job, whose type is Job.
    QObject::connect(
        job, &QKeychain::Job::finished, job,
        [finished = std::move(finished)](QKeychain::Job* done) { finished(*static_cast<Job*>(done)); });
    job->start();
}

}  // namespace

// The file object is made for either backend but used only by ownerOnlyFile; making it just keeps
// the path and touches no disk.
Keychain::Keychain(std::string service, Backend backend, std::filesystem::path fallbackFile)
    : service_(std::move(service)),
      backend_(backend),
      file_(std::make_unique<OwnerOnlyFile>(std::move(fallbackFile))) {}

// Defined here, where OwnerOnlyFile is a complete type; the unique_ptr could not destroy it from
// the header's forward declaration.
Keychain::~Keychain() = default;

// The initialiser runs once, even with several first callers, so a Secret Service that appears or
// goes later does not change the backend. The application name is read at that moment too and must
// be set before. The store is never deleted, so it stays usable while other statics are destroyed.
Keychain& Keychain::shared() {
    static Keychain* store = [] {
        const bool reachable = secretServiceReachable();
        auto* made =
            new Keychain(QCoreApplication::applicationName().toStdString(),
                         reachable ? Backend::secretService : Backend::ownerOnlyFile, defaultFallbackFile());
        if (!reachable) {
            diagnostic(lcKeychain(),
                       "Credential store: no Secret Service on the session bus; keeping credentials in " +
                           made->file_->path().string() + ", readable by its owner only");
        }
        return made;
    }();
    return *store;
}

std::filesystem::path Keychain::defaultFallbackFile() {
    return foundation::applicationDataDirectory() / "credentials" / "credentials.json";
}

bool Keychain::sessionBusConceivable() {
    // A variable that is set but empty counts as not set.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("DBUS_SESSION_BUS_ADDRESS") || set("DISPLAY")) return true;
    if (!set("XDG_RUNTIME_DIR")) return false;
    std::error_code error;
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for a socket at /run/user/1000/bus. The
    // error_code overload makes a missing or unreadable path answer false instead of throwing.
    return std::filesystem::is_socket(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "bus", error);
}

bool Keychain::secretServiceReachable() {
    if (!sessionBusConceivable()) return false;
    // A connection of its own, closed again, so that nothing is fixed for Qt's shared session bus.
    const QString name = QStringLiteral("peregra-keychain-probe");
    bool reachable = false;
    {
        // The inner scope destroys this handle before the connection is closed by name below; the
        // result therefore lives outside it.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected() && bus.interface() != nullptr) {
            const QDBusReply<bool> registered =
                bus.interface()->isServiceRegistered(QString::fromLatin1(secretServiceName));
            // A reply that is an error counts as not reachable, just like a clear no.
            reachable = registered.isValid() && registered.value();
        }
    }
    // Qt keeps a named connection in its own table until it is told to drop it, so this runs
    // whether or not connecting worked.
    QDBusConnection::disconnectFromBus(name);
    return reachable;
}

void Keychain::read(const std::string& name, ReadCompletion completion) {
    using Outcome = Result<std::optional<std::string>>;
    const std::string doing = described("read", name);
    if (backend_ == Backend::ownerOnlyFile) {
        // The capture reads the file now, during the call; only the delivery waits. The outcome is
        // thus what the file held when read() was called, even if a write follows before the
        // completion runs.
        dispatchMain([outcome = file_->read(name), completion = std::move(completion), doing]() mutable {
            deliver(std::move(completion), std::move(outcome), doing);
        });
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));  // deletes itself
    run<QKeychain::ReadPasswordJob>(
        job, name, [completion = std::move(completion), doing](QKeychain::ReadPasswordJob& done) {
            if (done.error() == QKeychain::NoError) {
                deliver(completion, Outcome(std::optional<std::string>(done.textData().toStdString())),
                        doing);
            } else if (done.error() == QKeychain::EntryNotFound) {
                // A missing entry is a success without a value, which callers can tell from an
                // entry that holds an empty text.
                deliver(completion, Outcome(std::optional<std::string>()), doing);
            } else {
                deliver(completion, Outcome::failure(done.errorString().toStdString()), doing);
            }
        });
}

void Keychain::write(const std::string& name, const std::string& value, Completion completion) {
    using Outcome = Result<std::monostate>;
    const std::string doing = described("write", name);
    if (backend_ == Backend::ownerOnlyFile) {
        // The file is already replaced when write() returns, so a read() asked right after it
        // finds the new value.
        dispatchMain([outcome = file_->write(name, value), completion = std::move(completion),
                      doing]() mutable { deliver(std::move(completion), std::move(outcome), doing); });
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));  // deletes itself
    // The text must be in the job before run() starts it.
    job->setTextData(QString::fromStdString(value));
    run<QKeychain::WritePasswordJob>(
        job, name, [completion = std::move(completion), doing](QKeychain::WritePasswordJob& done) {
            deliver(completion,
                    done.error() == QKeychain::NoError ? Outcome(std::monostate{})
                                                       : Outcome::failure(done.errorString().toStdString()),
                    doing);
        });
}

void Keychain::remove(const std::string& name, Completion completion) {
    using Outcome = Result<std::monostate>;
    const std::string doing = described("remove", name);
    if (backend_ == Backend::ownerOnlyFile) {
        dispatchMain([outcome = file_->remove(name), completion = std::move(completion), doing]() mutable {
            deliver(std::move(completion), std::move(outcome), doing);
        });
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));  // deletes itself
    run<QKeychain::DeletePasswordJob>(
        job, name, [completion = std::move(completion), doing](QKeychain::DeletePasswordJob& done) {
            // An entry that was not there counts as removed, which matches what the file backend
            // answers.
            const bool gone = done.error() == QKeychain::NoError || done.error() == QKeychain::EntryNotFound;
            deliver(completion,
                    gone ? Outcome(std::monostate{}) : Outcome::failure(done.errorString().toStdString()),
                    doing);
        });
}

}  // namespace peregra::platform::keychain
