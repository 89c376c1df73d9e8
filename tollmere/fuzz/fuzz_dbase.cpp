// Any bytes as a dBase file, as the drawer count and a DataStore's import read one. A file is
// either refused whole (no row added, a reason given) or read whole (one row per record
// counted); once saved, rows read back the same however often they are saved again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tollmere/datawindow/dbase_file.h"

namespace {

using tollmere::Column;
using tollmere::ColumnType;

const std::vector<Column> kColumns = {
    {"d_date", ColumnType::Date, 8},       {"cashier", ColumnType::Text, 8},
    {"n_count", ColumnType::Long, 10},     {"amount", ColumnType::Decimal, 12},
    {"stamp", ColumnType::DateTime, 14},   {"remark_text", ColumnType::Text, 20},
};

// One folder for the whole run; each save replaces the one file in it.
std::string saved_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/dbase-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        static std::string made = std::string(folder) + "/saved.dbf";
        std::atexit([] {
            unlink(made.c_str());
            rmdir(made.substr(0, made.rfind('/')).c_str());
        });
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::vector<tollmere::Value>> rows;
    std::string problem;
    const long read = tollmere::read_dbase_bytes(bytes, kColumns, rows, problem);
    if (read < 0) {
        if (!rows.empty() || problem.empty()) std::abort();
        return 0;
    }
    if (std::size_t(read) != rows.size()) std::abort();

    // The first save may cut a text to its column's width; after that nothing changes.
    std::vector<std::vector<tollmere::Value>> saved;
    for (int round = 0; round < 2; ++round) {
        std::string error;
        if (!tollmere::write_dbase(saved_path(), kColumns, rows, tollmere::DateTime{}, error)) std::abort();
        std::vector<std::vector<tollmere::Value>> again;
        if (tollmere::read_dbase(saved_path(), kColumns, again, problem) != read) std::abort();
        if (round == 1 && again != saved) std::abort();
        saved = std::move(again);
        rows = saved;
    }
    return 0;
}
