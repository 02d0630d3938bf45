#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace peregra::test {

// A second, plain SQLite connection to a store file: what is really on disk, and a way to
// change the file behind the store's back.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error("cannot open " + file.string());
        }
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void execute(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    // The first column of the first row as an integer.
    long long integer(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        long long value = -1;
        if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    // Overwrites the first page of `table` in the closed file `file` with bytes that are no
    // page: what a failing disk or a torn write leaves behind.
    static void damageTable(const std::filesystem::path& file, const std::string& table) {
        long long page = 0;
        long long pageSize = 0;
        {
            RawDatabase db(file);
            page = db.integer("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'");
            pageSize = db.integer("PRAGMA page_size");
        }
        if (page <= 1 || pageSize <= 0)
            throw std::runtime_error("no table " + table + " in " + file.string());
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp((page - 1) * pageSize);
        out << std::string(static_cast<std::size_t>(pageSize), '\x5a');
        if (!out) throw std::runtime_error("cannot damage " + file.string());
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace peregra::test
