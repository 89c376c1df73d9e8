#include "tollmere/receipt/drawer_count.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tollmere/runtime/datastore.h"
#include "tollmere/runtime/file_path.h"

namespace tollmere {
namespace {

// Held for the whole read-count-write. The lock lives on a file of its own beside the count
// file, because the rename gives the count file a new inode at every count.
class CountLock {
public:
    explicit CountLock(const std::filesystem::path& count_file) {
        const std::string lock_name = count_file.string() + ".lock";
        fd_ = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CountLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    CountLock(const CountLock&) = delete;
    CountLock& operator=(const CountLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool flush_to_disk(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A save killed between writing and renaming leaves "<file>.<pid>.tmp" behind. Under the lock,
// the temporaries of processes that no longer run are removed; a running one's is its own.
void remove_stale_temporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".";
    std::error_code ec;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string pid_text = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (pid_text.find_first_not_of("0123456789") != std::string::npos || pid_text.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), ec);
    }
}

// dBase keeps no difference between an empty text and a blank field.
std::string cell_text(const DataStore& ds, long row, const char* column) {
    return ds.get_item_text(row, column).value_or("");
}

}  // namespace

CountResult add_drawer_opening(const LayoutRegistry& layouts, const std::string& gbk_path,
                               const std::string& cashier, const std::string& today) {
    const std::filesystem::path file = native_path(gbk_path);
    CountLock lock(file);
    if (!lock.held()) return CountResult::Unwritable;
    remove_stale_temporaries(file);

    DataStore ds;
    if (ds.set_dataobject(layouts, kOpenDrawerLayout) != 1) ds = DataStore(open_drawer_layout());

    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec) || ec;
    if (exists) {
        // -1: a readable file without rows; anything lower: it cannot be read, and writing
        // over it would lose every count it holds.
        if (ds.import_file(gbk_path) < -1) return CountResult::Unreadable;
    }

    long found = 0;
    for (long row = 1; row <= ds.row_count() && found == 0; ++row)
        if (cell_text(ds, row, "oper_date") == today && cell_text(ds, row, "cashier_id") == cashier) found = row;

    if (found > 0) {
        // A count left empty stays empty: NULL plus one is NULL.
        const Nullable<long long> count = ds.get_item(found, "open_number").as_long();
        if (!count.is_null()) ds.set_item(found, "open_number", Value(count.value() + 1));
    } else {
        const long row = ds.insert_row(0);
        if (row < 1) return CountResult::Unwritable;
        ds.set_item(row, "oper_date", Value(today));
        ds.set_item(row, "cashier_id", Value(cashier));
        ds.set_item(row, "open_number", Value(1));
        ds.set_item(row, "other1", Value(std::string()));
    }

    std::filesystem::path temp = file;
    temp += "." + std::to_string(::getpid()) + ".tmp";
    const std::string temp_gbk = gbk_path + "." + std::to_string(::getpid()) + ".tmp";
    if (ds.save_as(temp_gbk, SaveAsType::dBASE3) != 1 || !flush_to_disk(temp) ||
        std::rename(temp.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return CountResult::Unwritable;
    }
    return CountResult::Counted;
}

}  // namespace tollmere
