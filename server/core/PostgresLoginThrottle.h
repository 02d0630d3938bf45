#pragma once

#include <atomic>
#include <memory>

#include "core/LoginThrottle.h"

namespace peregra::server {

class PostgresConnections;

// The log-in throttle in the PostgreSQL database, so that its ceilings hold across every
// instance on it: a check of a name is reserved by a row of `login_checks` (inserted, or taken
// over when abandoned, in one statement that waits on another instance's uncommitted row), and
// the failures of the window are counted in the same transaction. Rows older than the window are
// swept once a window by each instance.
class PostgresLoginThrottle final : public LoginThrottle {
public:
    // A reservation older than this was left by an instance that stopped mid-check.
    static constexpr std::int64_t abandonedAfterSeconds = 30;

    explicit PostgresLoginThrottle(std::shared_ptr<PostgresConnections> connections, Limits limits = {});

    // Throws StorageError when the database cannot be asked.
    Admission admit(const std::string& name, const std::string& client, std::int64_t now) override;
    // Never throws: a check it cannot end is taken as abandoned later.
    void finish(const std::string& name, const std::string& client, bool succeeded,
                std::int64_t now) override;

private:
    void sweep(std::int64_t now);

    std::shared_ptr<PostgresConnections> connections_;
    Limits limits_;
    std::atomic<std::int64_t> lastSweep_{0};
};

}  // namespace peregra::server
