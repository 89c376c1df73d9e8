/*
 * Builds the JSON lines of a request file from a fixed-width payload. Each code picks a table of
 * field layouts. HeadLines writes the LXM and IP pairs and one pair per field, each line ending in
 * a comma, and CloseLast turns the last comma into the closing brace. A purchase instead adds the
 * time and a Menu array of 22-byte items, read from offset 55 to the payload's end.
 */
#include "gateway/request/request_file.h"

#include "gateway/files/json_escape.h"
#include "gateway/request/request_codes.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// Where a field sits in the payload: its byte offset and width; a trimmed field's value is passed
// through Trim.
struct FieldLayout {
    const char* key;
    size_t offset;
    size_t width;
    bool trimmed;
};

// One row per field, in the order of the file's lines.
const FieldLayout kLoginFields[] = {{"SNNum", 4, 10, false}, {"USER", 14, 4, false}, {"PW", 18, 8, false}};
const FieldLayout kCardFields[] = {{"Trade", 4, 1, false}, {"CardNum", 5, 32, true}, {"CardPW", 37, 10, false}};
const FieldLayout kPurchaseTail[] = {{"Time", 47, 8, false}};

constexpr size_t kItemStart = 55;
constexpr size_t kItemWidth = 22;

std::string Pair(const char* key, const std::string& value) {
    return std::string("\"") + key + "\":\"" + JsonEscapeGbk(value) + "\"";
}

std::string Value(const std::string& payload, const FieldLayout& f) {
    std::string v = Field(payload, f.offset, f.width);
    return f.trimmed ? Trim(v) : v;
}

// The head lines shared by the multi-line files: LXM, IP, then one line per field.
std::vector<std::string> HeadLines(const std::string& code, const std::string& address,
                                   const std::string& payload, const FieldLayout* fields, size_t n) {
    std::vector<std::string> lines = {"{" + Pair("LXM", code) + ",", Pair("IP", address) + ","};
    for (size_t i = 0; i < n; ++i) lines.push_back(Pair(fields[i].key, Value(payload, fields[i])) + ",");
    return lines;
}

// Needs a non-empty vector whose last line ends in a comma; HeadLines always gives at least the
// LXM and IP lines.
void CloseLast(std::vector<std::string>& lines) {
    lines.back().back() = '}';  // the last field line ends the object instead of a comma
}

}  // namespace

std::vector<std::string> BuildRequestFile(int code, const std::string& payload,
                                          const std::string& address) {
    const std::string lxm = Field(payload, 0, 4);
    switch (code) {
        case kReqLogin: {
            auto lines = HeadLines(lxm, address, payload, kLoginFields, 3);
            CloseLast(lines);
            return lines;
        }
        case kReqLogout:
            return {"{" + Pair("LXM", lxm) + "," + Pair("IP", address) + "," +
                    Pair("USER", Field(payload, 4, 4)) + "}"};
        case kReqBalance: {
            auto lines = HeadLines(lxm, address, payload, kCardFields, 3);
            CloseLast(lines);
            return lines;
        }
        case kReqPurchase: {
            auto lines = HeadLines(lxm, address, payload, kCardFields, 3);
            lines.push_back(Pair(kPurchaseTail[0].key, Value(payload, kPurchaseTail[0])) + ",");
            lines.push_back("\"Menu\":[");
            // Each item is 6 bytes of CPNum followed by 16 of CPID. For a 99-byte payload, items
            // start at 55 and 77; since 77 + 22 >= 99, the second is last and closes without a
            // comma. A payload of 55 bytes or fewer gives an empty Menu.
            for (size_t at = kItemStart; at < payload.size(); at += kItemWidth) {
                const bool last = at + kItemWidth >= payload.size();
                lines.push_back("{" + Pair("CPNum", Field(payload, at, 6)) + ",");
                lines.push_back(Pair("CPID", Field(payload, at + 6, 16)) + (last ? "}" : "},"));
            }
            lines.push_back("]}");
            return lines;
        }
        default:
            return {"{" + Pair("LXM", lxm) + "," + Pair("IP", address) + "}"};
    }
}

}  // namespace zentor
