#include "core/PostgresLoginThrottle.h"

#include <algorithm>
#include <string>

#include "core/PostgresConnections.h"
#include "core/Storage.h"

namespace peregra::server {

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

PostgresLoginThrottle::PostgresLoginThrottle(std::shared_ptr<PostgresConnections> connections, Limits limits)
    : connections_(std::move(connections)), limits_(limits) {}

LoginThrottle::Admission PostgresLoginThrottle::admit(const std::string& name, const std::string& client,
                                                      std::int64_t now) {
    sweep(now);
    auto session = connections_->session();
    PostgresTransaction transaction(session);
    // The reservation first: a second instance reserving the same name waits here for the
    // first's transaction, then finds the row taken. Refused admissions roll it back.
    const auto reserved = session.run(
        "INSERT INTO login_checks (name, started_at) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE "
        "SET started_at = EXCLUDED.started_at WHERE login_checks.started_at <= $2 - $3 RETURNING name",
        {name, number(now), number(abandonedAfterSeconds)});
    if (reserved.rows() == 0) return {false, 1, true};
    const auto since = number(now - limits_.windowSeconds);
    // The failure whose leaving the window lets a check through again: the ceiling-th newest.
    const auto blockingFailure = [&](const std::string& sql, std::vector<PostgresValue> parameters,
                                     std::size_t ceiling) -> std::optional<std::int64_t> {
        parameters.push_back(number(static_cast<std::int64_t>(ceiling) - 1));
        const auto rows = session.run(sql, parameters);
        if (rows.rows() == 0) return std::nullopt;
        return rows.integer(0, 0);
    };
    auto blocking = blockingFailure(
        "SELECT failed_at FROM login_name_failures WHERE name = $1 AND failed_at > $2 "
        "ORDER BY failed_at DESC OFFSET $3 LIMIT 1",
        {name, since}, limits_.perName);
    if (!blocking) {
        blocking = blockingFailure(
            "SELECT failed_at FROM login_client_failures WHERE name = $1 AND client = $2 AND failed_at > $3 "
            "ORDER BY failed_at DESC OFFSET $4 LIMIT 1",
            {name, client, since}, limits_.perClient);
    }
    if (blocking) return {false, std::max<std::int64_t>(1, *blocking + limits_.windowSeconds - now)};
    transaction.commit();
    return {true, 0};
}

void PostgresLoginThrottle::finish(const std::string& name, const std::string& client, bool succeeded,
                                   std::int64_t now) {
    try {
        auto session = connections_->session();
        PostgresTransaction transaction(session);
        if (succeeded) {
            // The client knew the password: its own failures no longer count; those of other
            // clients still do.
            session.run("DELETE FROM login_client_failures WHERE name = $1 AND client = $2", {name, client});
        } else {
            session.run("INSERT INTO login_name_failures (name, failed_at) VALUES ($1, $2)",
                        {name, number(now)});
            session.run("INSERT INTO login_client_failures (name, client, failed_at) VALUES ($1, $2, $3)",
                        {name, client, number(now)});
        }
        session.run("DELETE FROM login_checks WHERE name = $1", {name});
        transaction.commit();
    } catch (const StorageError&) {
        // The reservation stays until it counts as abandoned; the failure is not counted.
    }
}

// Drops what has left the window, once a window per instance, so that guessing many names
// cannot grow the tables without end.
void PostgresLoginThrottle::sweep(std::int64_t now) {
    auto last = lastSweep_.load();
    if (now - last < limits_.windowSeconds || !lastSweep_.compare_exchange_strong(last, now)) return;
    auto session = connections_->session();
    const auto since = number(now - limits_.windowSeconds);
    session.run("DELETE FROM login_name_failures WHERE failed_at <= $1", {since});
    session.run("DELETE FROM login_client_failures WHERE failed_at <= $1", {since});
    session.run("DELETE FROM login_checks WHERE started_at <= $1", {number(now - abandonedAfterSeconds)});
}

}  // namespace peregra::server
