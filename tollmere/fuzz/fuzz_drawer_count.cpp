// Any bytes as the drawer count file, and any bytes as the cashier's id (the input's first
// byte says how many of the next ones). A file that is not a count file is left byte for byte
// and not counted; in a count file the count adds one to the day's row of the id as the file
// stores it, or adds that row, and changes nothing else; the next count of the same id finds
// the same row. A count is refused only when a count would no longer fit its field.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/dbase_file.h"
#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/receipt/drawer_count.h"

namespace {

using tollmere::CountResult;
using tollmere::Value;
using Rows = std::vector<std::vector<Value>>;

void check(bool holds) {
    if (!holds) std::abort();
}

// One folder for the whole run; each input replaces the one count file in it.
const std::string& count_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/drawer-count-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        static std::string made = std::string(folder) + "/opendrawer.dbf";
        std::atexit([] {
            unlink(made.c_str());
            unlink((made + ".lock").c_str());
            rmdir(made.substr(0, made.rfind('/')).c_str());
        });
        return made;
    }();
    return path;
}

std::string file_bytes() {
    std::ifstream in(count_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A count's result with its stderr line out of the fuzzer's output.
CountResult count(const std::string& cashier) {
    static const tollmere::LayoutRegistry layouts;
    static const tollmere::FakeClock clock;
    const int saved = ::dup(2), quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);
    const CountResult result = tollmere::add_drawer_opening(layouts, clock, count_path(), cashier);
    ::dup2(saved, 2);
    ::close(quiet);
    ::close(saved);
    return result;
}

const std::vector<tollmere::Column>& columns() {
    static const std::vector<tollmere::Column> c = tollmere::open_drawer_layout().columns;
    return c;
}
constexpr std::size_t kDate = 0, kCashier = 1, kNumber = 2;
constexpr std::size_t kNumberWidth = 11;  // of the field a count writes

Rows read_back(const std::string& bytes) {
    Rows rows;
    std::string problem;
    check(tollmere::read_dbase_bytes(bytes, columns(), rows, problem, tollmere::DbaseFields::Exactly) >= 0);
    return rows;
}

// Where the count of `id` today lands: the first row of both, or none.
std::size_t row_of(const Rows& rows, const std::string& id) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][kDate].as_text().value_or("") == "2026-01-02" && rows[r][kCashier].as_text().value_or("") == id)
            return r;
    return rows.size();
}

// Rows as they are after one count of `id`, from the rows before it.
Rows counted(Rows rows, const std::string& id) {
    const std::size_t r = row_of(rows, id);
    if (r == rows.size()) {
        rows.push_back({Value("2026-01-02"), Value(id), Value(1), Value(std::string())});
    } else if (!rows[r][kNumber].is_null()) {
        rows[r][kNumber] = Value(rows[r][kNumber].as_long().value() + 1);
    }
    return rows;
}

bool fits(const Rows& rows) {
    for (const auto& row : rows)
        if (!row[kNumber].is_null() && tollmere::number_text(row[kNumber].as_long().value()).size() > kNumberWidth)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t id_bytes = std::min<std::size_t>(data[0] % 41, size - 1);
    const std::string cashier(reinterpret_cast<const char*>(data) + 1, id_bytes);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1 + id_bytes, size - 1 - id_bytes);
    {
        std::ofstream out(count_path(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    Rows before;
    std::string problem;
    const bool count_file =
        tollmere::read_dbase_bytes(bytes, columns(), before, problem, tollmere::DbaseFields::Exactly) >= 0;
    const CountResult result = count(cashier);
    if (!count_file) {
        check(result == CountResult::Unreadable && file_bytes() == bytes);
        return 0;
    }
    const std::string id = tollmere::dbase_text(columns()[kCashier], cashier);
    Rows want = counted(before, id);
    if (result != CountResult::Counted) {
        check(result == CountResult::Unwritable && !fits(want) && file_bytes() == bytes);
        return 0;
    }
    check(read_back(file_bytes()) == want);
    // Once written, the id is found where it was put.
    want = counted(want, id);
    if (count(cashier) == CountResult::Counted) check(read_back(file_bytes()) == want);
    return 0;
}
