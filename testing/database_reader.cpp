/*
 * Forks a child process that opens the SQLite file, begins a transaction and steps the query once,
 * leaving the statement unfinished so its read stays held. The child reports "ok <value>" or
 * "error <text>" through one pipe, then blocks reading a second pipe until the parent closes that
 * pipe's write end. The constructor reads the report to its end, and end() closes the release pipe
 * and then reaps the child, both for a failed constructor and in the destructor.
 */
#include "testing/database_reader.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {
namespace {

// Loops because write may take only part of the text; on an error it stops, and the parent sees a
// short answer.
void write_all(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// The child: report "ok <value>" or "error <text>" on `report`, then hold the read until
// `release` is closed.
[[noreturn]] void hold_read(const std::string& file, const std::string& query, int report, int release) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string answer;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        answer = std::string("error ") + sqlite3_errmsg(db);
    } else {
        int rc = sqlite3_step(st);  // the statement stays unfinished: the read stays held
        const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
        answer = rc == SQLITE_ROW || rc == SQLITE_DONE ? "ok " + std::string(text ? (const char*)text : "")
                                                       : std::string("error ") + sqlite3_errmsg(db);
    }
    write_all(report, answer);
    ::close(report);
    char c;
    // read returns 0 only once every write end is closed, that is when end() closes release_fd_ or
    // the parent exits.
    while (::read(release, &c, 1) > 0) {
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // _exit keeps the forked child from running the parent's exit handlers or flushing its copied
    // stdio buffers.
    _exit(0);
}

}  // namespace

DatabaseReader::DatabaseReader(const std::filesystem::path& file, const std::string& query) {
    int report[2], release[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
    if (::pipe(release) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw std::runtime_error("pipe failed");
    }
    child_ = ::fork();
    if (child_ == 0) {
        ::close(report[0]);
        ::close(release[1]);
        hold_read(file.string(), query, report[1], release[0]);
    }
    ::close(report[1]);
    ::close(release[0]);
    release_fd_ = release[1];
    std::string answer;
    char buf[256];
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0) answer.append(buf, std::size_t(n));
    ::close(report[0]);
    // A failed fork leaves the answer empty; end() then skips waitpid because child_ is negative.
    if (child_ < 0 || answer.rfind("ok ", 0) != 0) {
        end();
        throw std::runtime_error("the reader could not read: " + answer);
    }
    // Strips the "ok " prefix: "ok 7" becomes "7".
    value_ = answer.substr(3);
}

DatabaseReader::~DatabaseReader() { end(); }

void DatabaseReader::end() {
    // Closing first ends the child's blocking read; waiting first would hang forever.
    if (release_fd_ >= 0) ::close(release_fd_);
    release_fd_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
}

}  // namespace testing_support
