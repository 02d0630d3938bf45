#include "platform/objectstore/StoreConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>

#include "platform/objectstore/ManagedObjectModel.h"

namespace peregra::platform::objectstore {

namespace {

// Marks a file as a store of this kind, so that another program's SQLite file is not mistaken
// for one (and changed).
constexpr const char* kMetadataTable = "_objectstore_metadata";
constexpr const char* kFormatKey = "format";
constexpr const char* kFormatValue = "objectstore/1";
// The same mark in the file header, where tools such as file(1) and other programs look: the
// header's application id ("OBST") and the version of the table layout.
constexpr long long kApplicationId = 0x4F425354;
constexpr long long kUserVersion = 1;

StoreError fileError(std::string description, const std::filesystem::path& file, std::string reason) {
    return StoreError{std::move(description), {{"path", file.string()}, {"reason", std::move(reason)}}};
}

// The store holds the user's data: what it creates is open to its owner only, whatever the umask
// says. Makes the missing directories above the store, each 0700; those that exist keep their
// mode (one may be a directory the user named, holding other files too).
std::error_code makeOwnerOnlyDirectories(const std::filesystem::path& directory) {
    std::error_code code;
    if (directory.empty() || std::filesystem::is_directory(directory, code)) return {};
    if (auto failed = makeOwnerOnlyDirectories(directory.parent_path())) return failed;
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
    if (!std::filesystem::is_directory(directory, code)) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

// Makes a missing store file, empty and 0600, for SQLite to open: SQLite itself would make it
// 0644 under the usual umask, and it gives the journals the mode of the database file.
std::error_code makeOwnerOnlyFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? std::error_code() : std::error_code(errno, std::generic_category());
    ::close(fd);
    return {};
}

// A store file of ours made by an earlier version is closed to the group and to others; the
// owner's bits stay (a write-protected file stays so).
void closeToOthers(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0 && status.st_uid == ::geteuid()) {
        ::chmod(file.c_str(), status.st_mode & 0700);
    }
}

std::string columnType(const AttributeDescription& attribute) {
    return attribute.type == AttributeType::Text ? "TEXT" : "REAL";
}

std::string columnDefinition(const AttributeDescription& attribute) {
    std::string sql = quoted(attribute.name) + " " + columnType(attribute);
    if (!attribute.optional) {
        // The default is a number written by the program itself; sqlite3_mprintf's %!.17g keeps
        // it exact.
        char* text = sqlite3_mprintf("%!.17g", attribute.defaultValue);
        sql += " NOT NULL DEFAULT (" + std::string(text ? text : "0") + ")";
        sqlite3_free(text);
    }
    return sql;
}

}  // namespace

std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

StoreConnection::StoreConnection(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

StoreConnection::~StoreConnection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

std::unique_ptr<StoreConnection> StoreConnection::open(const std::filesystem::path& file,
                                                       const ManagedObjectModel& model,
                                                       std::optional<StoreError>& error) {
    if (const std::string failure = model.validationFailure(); !failure.empty()) {
        error = fileError("The store's model is not valid", file, failure);
        return nullptr;
    }
    std::error_code code = makeOwnerOnlyDirectories(file.parent_path());
    if (code) {
        error = fileError("The store's directory could not be created", file, code.message());
        return nullptr;
    }
    if (std::filesystem::is_directory(file, code)) {
        error = fileError("The store file could not be opened", file, "a directory is in its place");
        return nullptr;
    }
    if (const std::error_code failed = makeOwnerOnlyFile(file)) {
        error = fileError("The store file could not be created", file, failed.message());
        return nullptr;
    }

    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (status != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
        sqlite3_close(db);
        error = fileError("The store file could not be opened", file, reason);
        if (error) error->userInfo.emplace_back("code", std::to_string(status));
        return nullptr;
    }
    // SQLite quietly opens a write-protected file read-only; every later save would fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        error = fileError("The store file could not be opened", file, "the file is write-protected");
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    std::unique_ptr<StoreConnection> connection(new StoreConnection(db, file));
    if (auto schemaError = connection->prepareSchema(model)) {
        error = std::move(schemaError);
        return nullptr;
    }
    closeToOthers(file);
    return connection;
}

sqlite3_stmt* StoreConnection::statement(const std::string& sql, std::optional<StoreError>& error) {
    if (auto found = statements_.find(sql); found != statements_.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &prepared, nullptr) != SQLITE_OK) {
        error = lastError("The store could not prepare a statement");
        sqlite3_finalize(prepared);
        return nullptr;
    }
    statements_.emplace(sql, prepared);
    return prepared;
}

std::optional<StoreError> StoreConnection::execute(const std::string& sql) {
    std::optional<StoreError> error;
    sqlite3_stmt* prepared = statement(sql, error);
    if (!prepared) return error;
    int status;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {}
    const bool done = status == SQLITE_DONE;
    if (!done) error = lastError("The store could not run a statement");
    sqlite3_reset(prepared);
    return error;
}

StoreError StoreConnection::lastError(std::string description) const {
    return StoreError{std::move(description),
                      {{"path", file_.string()},
                       {"code", std::to_string(sqlite3_extended_errcode(db_))},
                       {"reason", sqlite3_errmsg(db_)}}};
}

std::optional<long long> StoreConnection::pragmaValue(const char* name, std::optional<StoreError>& error) {
    sqlite3_stmt* read = statement(std::string("PRAGMA ") + name, error);
    if (!read) return std::nullopt;
    const int status = sqlite3_step(read);
    if (status != SQLITE_ROW) {
        error = lastError("The file is not a store");
        sqlite3_reset(read);
        return std::nullopt;
    }
    const long long value = sqlite3_column_int64(read, 0);
    sqlite3_reset(read);
    return value;
}

std::optional<StoreError> StoreConnection::checkIntegrity() {
    // quick_check walks every page of every table (not the indexes' contents), which is cheap
    // on a small store and finds pages that were overwritten or cut off.
    std::optional<StoreError> error;
    sqlite3_stmt* check = statement("PRAGMA quick_check", error);
    if (!check) return error;
    int status = sqlite3_step(check);
    bool intact = status == SQLITE_ROW && sqlite3_column_text(check, 0) != nullptr &&
                  std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (intact) status = sqlite3_step(check);
    intact = intact && status == SQLITE_DONE;
    sqlite3_reset(check);
    if (!intact) return fileError("The store file is damaged", file_, "the integrity check failed");
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::prepareSchema(const ManagedObjectModel& model) {
    std::optional<StoreError> error;
    const auto marks = readMarks(error);
    if (!marks) return error;
    // Nothing is written to a damaged file: the user may still want to rescue it.
    if (auto damaged = checkIntegrity()) return damaged;
    TableNames existing;
    if (auto failed = readTableNames(existing)) return failed;
    if (auto foreign = checkOwnership(*marks, existing)) return foreign;
    if (auto mismatch = checkTables(model, existing)) return mismatch;

    // A store written before the header carried its marks gets them now.
    bool needsTables =
        existing.empty() || marks->applicationId != kApplicationId || marks->userVersion != kUserVersion;
    for (const auto& entity : model.entities()) needsTables = needsTables || !existing.contains(entity->name);
    if (!needsTables) return std::nullopt;
    return createTables(model, existing);
}

std::optional<StoreConnection::HeaderMarks> StoreConnection::readMarks(std::optional<StoreError>& error) {
    // The header's marks come first: they tell our files from another program's, even from an
    // empty one, and reading them fails at once on a file that is no SQLite database at all.
    const auto applicationId = pragmaValue("application_id", error);
    if (!applicationId) return std::nullopt;
    const auto userVersion = pragmaValue("user_version", error);
    if (!userVersion) return std::nullopt;
    if (*applicationId != 0 && *applicationId != kApplicationId) {
        error = fileError("The file is not a store", file_, "an SQLite database of another program");
        return std::nullopt;
    }
    if (*applicationId == kApplicationId && *userVersion > kUserVersion) {
        error = fileError("The file is not a store", file_, "a store of a newer version");
        return std::nullopt;
    }
    return HeaderMarks{*applicationId, *userVersion};
}

std::optional<StoreError> StoreConnection::readTableNames(TableNames& existing) {
    std::optional<StoreError> error;
    sqlite3_stmt* tables = statement("SELECT name FROM sqlite_master WHERE type = 'table'", error);
    if (!tables) {
        if (error) error->description = "The file is not a store";
        return error;
    }
    int status;
    while ((status = sqlite3_step(tables)) == SQLITE_ROW) {
        existing.emplace(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
    }
    if (status != SQLITE_DONE) {
        StoreError notAStore = lastError("The file is not a store");
        sqlite3_reset(tables);
        return notAStore;
    }
    sqlite3_reset(tables);
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::checkOwnership(const HeaderMarks& marks,
                                                          const TableNames& existing) {
    const bool foreignMarks = marks.applicationId == 0 && marks.userVersion != 0;
    if (!existing.contains(kMetadataTable) && (!existing.empty() || foreignMarks)) {
        return fileError("The file is not a store", file_, "an SQLite database of another program");
    }
    if (existing.empty()) return std::nullopt;
    std::optional<StoreError> error;
    sqlite3_stmt* format =
        statement(std::string("SELECT value FROM ") + quoted(kMetadataTable) + " WHERE key = ?1", error);
    if (!format) return error;
    sqlite3_bind_text(format, 1, kFormatKey, -1, SQLITE_STATIC);
    std::string value;
    if (sqlite3_step(format) == SQLITE_ROW && sqlite3_column_text(format, 0)) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(format, 0));
    }
    sqlite3_reset(format);
    if (value != kFormatValue) {
        return fileError("The file is not a store", file_, "unknown store format \"" + value + "\"");
    }
    return std::nullopt;
}

// Existing tables must match the model exactly; missing ones are created later.
std::optional<StoreError> StoreConnection::checkTables(const ManagedObjectModel& model,
                                                       const TableNames& existing) {
    for (const auto& entity : model.entities()) {
        if (!existing.contains(entity->name)) continue;
        if (auto mismatch = checkColumns(*entity)) return mismatch;
    }
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::checkColumns(const EntityDescription& entity) {
    std::optional<StoreError> error;
    sqlite3_stmt* columns = statement("SELECT name, type, \"notnull\" FROM pragma_table_info(?1)", error);
    if (!columns) return error;
    sqlite3_bind_text(columns, 1, entity.name.c_str(), -1, SQLITE_TRANSIENT);
    std::map<std::string, std::pair<std::string, bool>, std::less<>> found;
    while (sqlite3_step(columns) == SQLITE_ROW) {
        found.emplace(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)),
                      std::pair{std::string(reinterpret_cast<const char*>(sqlite3_column_text(columns, 1))),
                                sqlite3_column_int(columns, 2) != 0});
    }
    sqlite3_reset(columns);
    const auto incompatible = [&](const std::string& reason) {
        StoreError mismatch =
            fileError("The store is not compatible with the model used to open it", file_, reason);
        mismatch.userInfo.emplace_back("entity", entity.name);
        return mismatch;
    };
    if (found.size() != entity.attributes.size() + 1 || !found.contains("_pk")) {
        return incompatible("the stored attributes differ from the model's");
    }
    for (const auto& attribute : entity.attributes) {
        auto column = found.find(attribute.name);
        if (column == found.end()) return incompatible("attribute " + attribute.name + " is missing");
        if (column->second.first != columnType(attribute) || column->second.second != !attribute.optional) {
            return incompatible("attribute " + attribute.name + " has another type");
        }
    }
    return std::nullopt;
}

// The metadata, the header's marks and the missing tables, in one transaction.
std::optional<StoreError> StoreConnection::createTables(const ManagedObjectModel& model,
                                                        const TableNames& existing) {
    if (auto failed = execute("BEGIN IMMEDIATE")) return failed;
    const auto fail = [&](std::optional<StoreError> failure) {
        execute("ROLLBACK");
        if (failure) failure->description = "The store's tables could not be created";
        return failure;
    };
    if (existing.empty()) {
        if (auto failed = writeMetadata()) return fail(std::move(failed));
    }
    // Inside the transaction, so a file is marked as ours exactly when its tables exist.
    if (auto failed = execute("PRAGMA application_id = " + std::to_string(kApplicationId))) {
        return fail(std::move(failed));
    }
    if (auto failed = execute("PRAGMA user_version = " + std::to_string(kUserVersion))) {
        return fail(std::move(failed));
    }
    for (const auto& entity : model.entities()) {
        if (existing.contains(entity->name)) continue;
        std::string sql = "CREATE TABLE " + quoted(entity->name) + " (\"_pk\" INTEGER PRIMARY KEY";
        for (const auto& attribute : entity->attributes) sql += ", " + columnDefinition(attribute);
        sql += ")";
        if (auto failed = execute(sql)) return fail(std::move(failed));
    }
    if (auto failed = execute("COMMIT")) return fail(std::move(failed));
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::writeMetadata() {
    if (auto failed = execute(std::string("CREATE TABLE ") + quoted(kMetadataTable) +
                              " (key TEXT PRIMARY KEY, value TEXT)")) {
        return failed;
    }
    std::optional<StoreError> error;
    sqlite3_stmt* insert = statement(
        std::string("INSERT INTO ") + quoted(kMetadataTable) + " (key, value) VALUES (?1, ?2)", error);
    if (!insert) return error;
    sqlite3_bind_text(insert, 1, kFormatKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, kFormatValue, -1, SQLITE_STATIC);
    const bool inserted = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if (!inserted) return lastError("");
    return std::nullopt;
}

}  // namespace peregra::platform::objectstore
