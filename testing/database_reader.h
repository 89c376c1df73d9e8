// A second process on a SQLite file that holds a read transaction open, as another front desk
// reading the same database does, until the object goes. The read is held when the
// constructor returns; what it read is kept for the test to check.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

class DatabaseReader {
public:
    // Forks a child that opens `file`, begins a transaction and reads the first row of `query`
    // (UTF-8). Throws std::runtime_error when the child cannot read.
    DatabaseReader(const std::filesystem::path& file, const std::string& query);
    ~DatabaseReader();  // ends the read, waits for the child
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    // The first column of the row read, as text ("" for NULL or no row).
    const std::string& value() const { return value_; }

private:
    void end();
    pid_t child_ = -1;
    int release_fd_ = -1;  // closing it ends the child's read
    std::string value_;
};

}  // namespace testing_support
