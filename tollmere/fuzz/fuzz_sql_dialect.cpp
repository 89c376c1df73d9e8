// Any text through the statement translation for both engines. It must end, read nothing
// outside its tokens (the sanitizers watch), either translate or refuse with a reason, and give
// a statement that grows with what it was given: each token gains a bounded text at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tollmere/database/sql_dialect.h"

namespace {

// The most a rewrite adds for one byte of the statement (a "%1" becomes
// "%tsql_divisor(1)") and to the whole of it (a joined DELETE's select around its list).
constexpr std::size_t kGrowthPerByte = 16;
constexpr std::size_t kGrowthOnce = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    for (auto target : {tollmere::SqlTarget::SQLite, tollmere::SqlTarget::PostgreSQL}) {
        const tollmere::Translation t = tollmere::translate_tsql(sql, {target, "2026-01-02 12:00:00.000"});
        if (!t.error.empty() && !t.sql.empty()) std::abort();
        if (t.sql.size() > kGrowthPerByte * size + kGrowthOnce) std::abort();
    }
    return 0;
}
