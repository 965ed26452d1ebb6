// The SQLite side of the criterion benchmarks: a statement run or the
// benchmark ends, and the selection numbered as the program numbers it
// (matches in record order, 0 past 9,999) in one UPDATE.
#pragma once
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n%s\n", err ? err : "?", sql.substr(0, 400).c_str());
        std::exit(1);
    }
}

inline long apply_sqlite(sqlite3* db, const std::string& where) {
    exec(db,
         "WITH m AS (SELECT rowid AS id, row_number() OVER (ORDER BY rowid) AS n FROM jobs WHERE " + where +
             ") UPDATE jobs SET \"ORDER\" = CASE WHEN m.n <= 9999 THEN m.n ELSE 0 END FROM m WHERE jobs.rowid = m.id");
    return sqlite3_changes(db);
}

}  // namespace bench
