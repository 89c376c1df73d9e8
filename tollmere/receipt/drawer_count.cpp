#include "tollmere/receipt/drawer_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/file_replacement.h"
#include "tollmere/datawindow/dbase_file.h"
#include "tollmere/receipt/count_lock.h"

namespace tollmere {
namespace {

// The host hears nothing of a count not made; whoever looks after the machine reads why here.
CountResult not_counted(CountResult result, const std::string& cashier, const std::string& why) {
    std::cerr << "tollmere: " << gbk_to_utf8("收银员\"" + cashier + "\"的开钱箱次数未记录:" + why) << std::endl;
    return result;
}

// The columns a count reads and writes, by their place in the layout.
struct CountColumns {
    int date, cashier, number, other;
};

std::optional<CountColumns> count_columns(const Layout& layout) {
    const CountColumns c{layout.column_index("oper_date"), layout.column_index("cashier_id"),
                         layout.column_index("open_number"), layout.column_index("other1")};
    if (c.date < 0 || c.cashier < 0 || c.number < 0) return std::nullopt;
    return c;
}

// dBase keeps no difference between an empty text and a blank field.
std::string cell_text(const std::vector<Value>& row, int column) {
    return row[std::size_t(column)].as_text().value_or("");
}

// Whether the folder takes the lock file and the temporary of a new file: where it does not
// (the program's own folder, which only its installer may write), the count is written over the
// file itself.
bool folder_takes_files(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

CountResult add_drawer_opening(const LayoutRegistry& layouts, const Clock& clock, const std::string& gbk_path,
                               const std::string& cashier) {
    const std::filesystem::path file = link_target(native_path(gbk_path));
    // Nothing is made beside a name that stands for no regular file.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return not_counted(CountResult::Unreadable, cashier,
                               "无法查看" + utf8_to_gbk(file.string()) + ":" + std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        return not_counted(CountResult::Unreadable, cashier, utf8_to_gbk(file.string()) + "不是普通文件");
    }

    const Layout* found = layouts.find(kOpenDrawerLayout);
    const Layout layout = found ? *found : open_drawer_layout();
    const std::optional<CountColumns> columns = count_columns(layout);
    if (!columns) return not_counted(CountResult::Unwritable, cashier, "开钱箱次数的格式缺少计数列");

    CountLock lock(file);
    if (!lock.held()) return not_counted(CountResult::Unwritable, cashier, lock.why());
    const bool in_place = !folder_takes_files(file);
    if (!in_place) remove_stale_temporaries(file);

    // Read as dBase whatever the name: the file is written as dBase, and a file of any other
    // kind (or of other fields) holds something a count must not write over.
    std::vector<std::vector<Value>> rows;
    const bool exists = ::stat(file.c_str(), &status) == 0 || errno != ENOENT;
    if (exists) {
        std::string problem;
        if (read_dbase(gbk_path, layout.columns, rows, problem, DbaseFields::Exactly) < 0)
            return not_counted(CountResult::Unreadable, cashier, problem);
    } else if (in_place) {
        return not_counted(CountResult::Unwritable, cashier, "无法在所在文件夹建立" + utf8_to_gbk(file.string()));
    }

    const std::string today = clock.now().date_text();
    const std::string id = dbase_text(layout.columns[std::size_t(columns->cashier)], cashier);
    std::vector<Value>* found_row = nullptr;
    for (std::vector<Value>& row : rows)
        if (!found_row && cell_text(row, columns->date) == today && cell_text(row, columns->cashier) == id)
            found_row = &row;
    if (found_row) {
        // A count left empty stays empty: NULL plus one is NULL.
        Value& number = (*found_row)[std::size_t(columns->number)];
        const Nullable<long long> count = number.as_long();
        if (!count.is_null()) number = Value(count.value() + 1);
    } else {
        std::vector<Value> row(layout.columns.size());
        row[std::size_t(columns->date)] = Value(today);
        row[std::size_t(columns->cashier)] = Value(id);
        row[std::size_t(columns->number)] = Value(1);
        if (columns->other >= 0) row[std::size_t(columns->other)] = Value(std::string());
        rows.push_back(std::move(row));
    }

    std::string error;
    const std::optional<std::string> bytes = dbase_file_bytes(layout.columns, rows, clock.now(), error);
    if (!bytes || !(in_place ? rewrite_in_place(file, *bytes, error) : replace_file(file, *bytes, error)))
        return not_counted(CountResult::Unwritable, cashier, error);
    return CountResult::Counted;
}

}  // namespace tollmere
