#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/objectstore/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace peregra::platform::objectstore {

class ManagedObjectModel;
struct EntityDescription;

// The open SQLite file of one container, with its prepared statements. Internal to the object
// store: the container opens it and hands it to its context. Every value reaches SQL through a
// bound parameter; only the model's own (validated) names are written into statements.
class StoreConnection {
public:
    // Opens or creates the store file and makes its tables match the model. Refuses, without
    // writing to it, a file of another program (its header marked by another application id,
    // or tables of its own), a store of a newer version and a damaged file. On failure returns
    // null and sets `error`.
    static std::unique_ptr<StoreConnection> open(const std::filesystem::path& file,
                                                 const ManagedObjectModel& model,
                                                 std::optional<StoreError>& error);
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    // A prepared statement for the text, reset and with its bindings cleared; kept for reuse
    // until the connection closes. Null on failure, with `error` set.
    sqlite3_stmt* statement(const std::string& sql, std::optional<StoreError>& error);
    // Runs a statement without parameters or results.
    std::optional<StoreError> execute(const std::string& sql);

    // The error for what SQLite reported last, with the file, the SQLite code and its message.
    StoreError lastError(std::string description) const;

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

private:
    StoreConnection(sqlite3* db, std::filesystem::path file);
    // What the file header says about whose file this is.
    struct HeaderMarks {
        long long applicationId = 0;
        long long userVersion = 0;
    };
    using TableNames = std::set<std::string, std::less<>>;

    // Checks that the file is a store of this model, or none yet, and creates what is missing.
    std::optional<StoreError> prepareSchema(const ManagedObjectModel& model);
    std::optional<HeaderMarks> readMarks(std::optional<StoreError>& error);
    std::optional<StoreError> readTableNames(TableNames& existing);
    // Refuses another program's file and a store of an unknown format.
    std::optional<StoreError> checkOwnership(const HeaderMarks& marks, const TableNames& existing);
    std::optional<StoreError> checkTables(const ManagedObjectModel& model, const TableNames& existing);
    std::optional<StoreError> checkColumns(const EntityDescription& entity);
    std::optional<StoreError> createTables(const ManagedObjectModel& model, const TableNames& existing);
    std::optional<StoreError> writeMetadata();
    std::optional<StoreError> checkIntegrity();
    // The integer a PRAGMA without arguments reads; nothing (with `error` set) on failure.
    std::optional<long long> pragmaValue(const char* name, std::optional<StoreError>& error);

    sqlite3* db_;
    std::filesystem::path file_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

// "name" for SQL; names are identifiers by the model's rules, so no quote can occur in them.
std::string quoted(const std::string& identifier);

}  // namespace peregra::platform::objectstore
