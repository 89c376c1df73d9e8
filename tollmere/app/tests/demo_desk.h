// A front desk (front_desk.h) with the demo restaurant in a SQLite file of its folder and a
// registry profile that names it: what the executables need to start.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/plain/temp_dir.h"
#include "tollmere/app/tests/front_desk.h"
#include "tollmere/base/charset.h"

namespace tollmere_run {

struct DemoDesk : FrontDesk {
    std::filesystem::path db = dir / "restaurant.db";

    explicit DemoDesk(const std::string& ini) : FrontDesk(ini) {
        sqlite3* handle = nullptr;
        sqlite3_open(db.c_str(), &handle);
        for (const char* file : {"db/schema.sql", "db/demo.sql"}) {
            const std::string sql = testing_support::TempDir::read(std::filesystem::path(TEST_SOURCE_DIR) / file);
            EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << file;
        }
        sqlite3_close(handle);
        write_profile("DBMS=SQLite\nDatabase=" + db.string() + "\nLogId=cashier\nLogPass=pw\n");
    }

    // Runs `sql` (GBK) on the database file.
    void exec(const std::string& sql) const {
        sqlite3* handle = nullptr;
        sqlite3_open(db.c_str(), &handle);
        EXPECT_EQ(sqlite3_exec(handle, tollmere::gbk_to_utf8(sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(handle);
    }
};

}  // namespace tollmere_run
