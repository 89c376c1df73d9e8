/*
 * Scans the comma-separated DBParm list item by item and returns the value of the first item whose
 * key matches, trimmed and unquoted.
 */
#include "tollmere/database/dbparm.h"

#include "tollmere/base/text.h"

namespace tollmere {

std::string dbparm_value(const std::string& dbparm, std::string_view key) {
    const std::string wanted = lower(std::string(key));
    std::size_t at = 0;
    while (at < dbparm.size()) {
        // One item runs to the next comma outside quotes.
        std::size_t end = at;
        bool quoted = false;
        // In Name='a,b',X=1 the quote turns off the comma test, so the first item is Name='a,b'.
        for (; end < dbparm.size() && (quoted || dbparm[end] != ','); ++end)
            if (dbparm[end] == '\'') quoted = !quoted;
        const std::string item = dbparm.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = item.find('=');
        // An item without '=' is passed over, and a repeated key is never read because the first
        // match returns.
        if (eq == std::string::npos || lower(trim(item.substr(0, eq))) != wanted) continue;
        std::string value = trim(item.substr(eq + 1));
        if (!value.empty() && value.front() == '\'') {
            value.erase(0, 1);
            if (!value.empty() && value.back() == '\'') value.pop_back();  // an unclosed quote runs to the end
        }
        return value;
    }
    return "";
}

}  // namespace tollmere
