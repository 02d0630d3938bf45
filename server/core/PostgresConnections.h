#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace peregra::server {

// The rows of one statement, read as text.
class PostgresResult {
public:
    explicit PostgresResult(pg_result* result);
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&&) = delete;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::optional<std::string> optionalText(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    const pg_result* raw() const { return result_; }

private:
    pg_result* result_;
};

// A statement's parameter: text, or NULL. Every value from outside travels as one.
using PostgresValue = std::optional<std::string>;

// A connection taken from the pool for one operation, handed back when it goes; a connection
// that broke is opened anew the next time it is taken.
class PostgresSession {
public:
    PostgresSession(class PostgresConnections& pool, pg_conn* connection);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // Runs one statement with bound parameters ($1, $2, ...); throws StorageError when it fails.
    PostgresResult run(const std::string& sql, const std::vector<PostgresValue>& parameters = {});
    // The same, but false instead of a throw when the statement broke a unique constraint.
    std::optional<PostgresResult> runUnlessDuplicate(const std::string& sql,
                                                     const std::vector<PostgresValue>& parameters);
    // Statements without parameters, several at once (migrations).
    void script(const std::string& sql);

private:
    pg_result* execute(const std::string& sql, const std::vector<PostgresValue>& parameters);

    PostgresConnections& pool_;
    pg_conn* connection_;
};

// BEGIN ... COMMIT on a session, rolled back when left by an exception.
class PostgresTransaction {
public:
    explicit PostgresTransaction(PostgresSession& session);
    ~PostgresTransaction();
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;
    void commit();

private:
    PostgresSession& session_;
    bool done_ = false;
};

// A bounded pool of connections to one database, opened as they are needed, shared by the
// storage and the log-in throttle of one server. Thread-safe.
class PostgresConnections {
public:
    // Opens the first connection at once, so that a database that cannot be reached is known at
    // start; throws StorageError with libpq's words.
    PostgresConnections(std::string connectionString, std::size_t size);
    ~PostgresConnections();
    PostgresConnections(const PostgresConnections&) = delete;
    PostgresConnections& operator=(const PostgresConnections&) = delete;

    PostgresSession session();

private:
    friend class PostgresSession;
    pg_conn* open();
    void giveBack(pg_conn* connection);

    std::string connectionString_;
    std::size_t size_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<pg_conn*> idle_;
    std::size_t opened_ = 0;
};

// The connection string without its password, for messages.
std::string describeConnection(const std::string& connectionString);

}  // namespace peregra::server
