#include "tollmere/receipt/drawer_count.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/datastore.h"
#include "tollmere/runtime/dbase_file.h"
#include "tollmere/runtime/file_path.h"
#include "tollmere/runtime/file_replacement.h"

namespace tollmere {
namespace {

// Held for the whole read-count-write. The lock lives on a file of its own beside the file the
// name stands for, because the rename gives the count file a new inode at every count and a
// link and its target must share one lock.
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

// The host hears nothing of a count not made; whoever looks after the machine reads why here.
CountResult not_counted(CountResult result, const std::string& cashier, const std::string& why) {
    std::cerr << "tollmere: drawer opening of cashier \"" << gbk_to_utf8(cashier) << "\" not counted: " << why
              << std::endl;
    return result;
}

// dBase keeps no difference between an empty text and a blank field.
std::string cell_text(const DataStore& ds, long row, const char* column) {
    return ds.get_item_text(row, column).value_or("");
}

// The id as the count file holds it once saved, so the id a host passes and the one read back
// are the same text.
std::string stored_id(const Layout& layout, const std::string& cashier) {
    const int column = layout.column_index("cashier_id");
    return column < 0 ? cashier : dbase_text(layout.columns[std::size_t(column)], cashier);
}

}  // namespace

CountResult add_drawer_opening(const LayoutRegistry& layouts, const Clock& clock, const std::string& gbk_path,
                               const std::string& cashier) {
    const std::filesystem::path file = link_target(native_path(gbk_path));
    CountLock lock(file);
    if (!lock.held())
        return not_counted(CountResult::Unwritable, cashier, "cannot lock " + file.string() + ".lock");
    remove_stale_temporaries(file);

    DataStore ds;
    if (ds.set_dataobject(layouts, kOpenDrawerLayout) != 1) ds = DataStore(open_drawer_layout());
    ds.set_clock(clock);

    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec) || ec;
    if (exists) {
        // -1: a readable file without rows; anything lower: it cannot be read, and writing
        // over it would lose every count it holds.
        if (ds.import_file(gbk_path) < -1) return not_counted(CountResult::Unreadable, cashier, ds.file_error());
    }

    const std::string today = clock.now().date_text();
    const std::string id = stored_id(ds.layout(), cashier);
    long found = 0;
    for (long row = 1; row <= ds.row_count() && found == 0; ++row)
        if (cell_text(ds, row, "oper_date") == today && cell_text(ds, row, "cashier_id") == id) found = row;

    if (found > 0) {
        // A count left empty stays empty: NULL plus one is NULL.
        const Nullable<long long> count = ds.get_item(found, "open_number").as_long();
        if (!count.is_null()) ds.set_item(found, "open_number", Value(count.value() + 1));
    } else {
        const long row = ds.insert_row(0);
        if (row < 1) return not_counted(CountResult::Unwritable, cashier, "the count layout takes no row");
        ds.set_item(row, "oper_date", Value(today));
        ds.set_item(row, "cashier_id", Value(id));
        ds.set_item(row, "open_number", Value(1));
        ds.set_item(row, "other1", Value(std::string()));
    }

    if (ds.save_as(gbk_path, SaveAsType::dBASE3) != 1)
        return not_counted(CountResult::Unwritable, cashier, ds.file_error());
    return CountResult::Counted;
}

}  // namespace tollmere
