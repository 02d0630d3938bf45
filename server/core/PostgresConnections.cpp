/*
 * Lends libpq connections from a bounded pool and runs SQL on them, turning failures into
 * StorageError. A session borrows one connection from the pool and its destructor gives it back;
 * statements run through the session, which wraps each libpq result in an object that frees it. A
 * transaction refers to a session and must end before it, so declare the session first: its
 * rollback then runs while the connection is still held. One mutex guards the idle list and the
 * count of open connections.
 */
#include "core/PostgresConnections.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "core/Storage.h"

namespace peregra::server {

namespace {

// libpq's message without its closing line break.
std::string firstLine(const char* message) {
    std::string text = message ? message : "unknown error";
    // Everything after the first break goes, so the DETAIL and HINT lines of a server error are
    // dropped as well.
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text.empty() ? "unknown error" : text;
}

}  // namespace

PostgresResult::PostgresResult(pg_result* result) : result_(result) {}
PostgresResult::~PostgresResult() { PQclear(result_); }
PostgresResult::PostgresResult(PostgresResult&& other) noexcept : result_(other.result_) {
    // The emptied source still runs its destructor; PQclear accepts null, so the result is freed
    // once.
    other.result_ = nullptr;
}

int PostgresResult::rows() const { return PQntuples(result_); }
bool PostgresResult::isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
std::string PostgresResult::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}
std::optional<std::string> PostgresResult::optionalText(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return text(row, column);
}
// A NULL column reads as 0, because libpq gives an empty string for it; use isNull where the
// difference matters.
std::int64_t PostgresResult::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}

PostgresSession::PostgresSession(PostgresConnections& pool, pg_conn* connection)
    : pool_(pool), connection_(connection) {}

PostgresSession::~PostgresSession() { pool_.giveBack(connection_); }

pg_result* PostgresSession::execute(const std::string& sql, const std::vector<PostgresValue>& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        // PostgreSQL's text holds no NUL character; cut there, the value would be stored short.
        if (parameter && parameter->find('\0') != std::string::npos) {
            throw StorageError("a text holds a NUL character, which PostgreSQL cannot store");
        }
        // The pointers refer to the caller's strings, which stay alive until PQexecParams returns.
        // A null pointer is how libpq takes SQL NULL, so an empty string stays distinct from it.
        values.push_back(parameter ? parameter->c_str() : nullptr);
    }
    // The server infers the parameter types, and the last 0 asks for results as text, which
    // integer() relies on to parse.
    return PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                        nullptr, nullptr, 0);
}

PostgresResult PostgresSession::run(const std::string& sql, const std::vector<PostgresValue>& parameters) {
    auto result = runUnlessDuplicate(sql, parameters);
    if (!result) throw StorageError("a statement broke a unique constraint");
    return std::move(*result);
}

std::optional<PostgresResult> PostgresSession::runUnlessDuplicate(
    const std::string& sql, const std::vector<PostgresValue>& parameters) {
    // Owned before the status is looked at, so the result is freed on the throwing paths too.
    PostgresResult result(execute(sql, parameters));
    const auto* raw = result.raw();
    const auto status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    // 23505: unique_violation.
    if (const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
        state && std::string(state) == "23505") {
        // Inside a transaction the violation has still aborted it: PostgreSQL refuses further
        // statements until a rollback.
        return std::nullopt;
    }
    throw StorageError("a statement failed: " +
                       firstLine(raw ? PQresultErrorMessage(raw) : PQerrorMessage(connection_)));
}

// PQexec takes several statements separated by semicolons, stops at the first that fails and
// returns only the last result.
void PostgresSession::script(const std::string& sql) {
    PostgresResult result(PQexec(connection_, sql.c_str()));
    if (PQresultStatus(result.raw()) != PGRES_COMMAND_OK && PQresultStatus(result.raw()) != PGRES_TUPLES_OK) {
        throw StorageError("a statement failed: " + firstLine(PQerrorMessage(connection_)));
    }
}

PostgresTransaction::PostgresTransaction(PostgresSession& session) : session_(session) {
    session_.run("BEGIN");
}

PostgresTransaction::~PostgresTransaction() {
    // Leaving without commit(), by a plain return as well as by an exception, rolls back.
    if (done_) return;
    try {
        session_.run("ROLLBACK");
    } catch (const StorageError&) {
        // A connection that broke has no transaction left to roll back.
    }
}

void PostgresTransaction::commit() {
    session_.run("COMMIT");
    // Set only after COMMIT succeeded; if it throws, the destructor still tries a rollback.
    done_ = true;
}

PostgresConnections::PostgresConnections(std::string connectionString, std::size_t size)
    : connectionString_(std::move(connectionString)), size_(size) {
    idle_.push_back(open());
    opened_ = 1;
}

PostgresConnections::~PostgresConnections() {
    // Lent connections are not in this list, so all sessions must have ended before the pool goes.
    for (auto* connection : idle_) PQfinish(connection);
}

pg_conn* PostgresConnections::open() {
    auto* connection = PQconnectdb(connectionString_.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const auto problem = firstLine(PQerrorMessage(connection));
        PQfinish(connection);
        throw StorageError(problem);
    }
    // Messages of the server (notices) are not the request log's business.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return connection;
}

PostgresSession PostgresConnections::session() {
    std::unique_lock lock(mutex_);
    // opened_ counts idle and lent connections together. With size 8, none idle and 3 open, the
    // caller goes on to open a fourth; with 8 lent it sleeps until one returns.
    returned_.wait(lock, [&] { return !idle_.empty() || opened_ < size_; });
    if (!idle_.empty()) {
        auto* connection = idle_.back();
        idle_.pop_back();
        if (PQstatus(connection) == CONNECTION_OK) return PostgresSession(*this, connection);
        PQfinish(connection);
        --opened_;
    }
    // The place is claimed before unlocking, so slow connecting blocks nobody and concurrent
    // callers cannot exceed size_.
    ++opened_;
    lock.unlock();
    try {
        return PostgresSession(*this, open());
    } catch (...) {
        lock.lock();
        --opened_;
        // The place is free again, and a thread waiting for it would otherwise sleep on.
        returned_.notify_one();
        throw;
    }
}

void PostgresConnections::giveBack(pg_conn* connection) {
    {
        std::lock_guard lock(mutex_);
        // A connection left inside a transaction (its rollback failed) is not handed on.
        if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
            idle_.push_back(connection);
        } else {
            PQfinish(connection);
            --opened_;
        }
    }
    // Needed in both cases: the waiter finds either an idle connection or room to open one.
    returned_.notify_one();
}

// Picks out only database and host: "host=db dbname=trips" becomes "the PostgreSQL database trips
// on db". Text that libpq cannot parse gives the general wording alone.
std::string describeConnection(const std::string& connectionString) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "the PostgreSQL database";
    }
    std::string database;
    std::string host;
    for (auto* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        if (std::string(option->keyword) == "dbname") database = option->val;
        if (std::string(option->keyword) == "host") host = option->val;
    }
    PQconninfoFree(options);
    std::string text = "the PostgreSQL database";
    if (!database.empty()) text += " " + database;
    if (!host.empty()) text += " on " + host;
    return text;
}

}  // namespace peregra::server
