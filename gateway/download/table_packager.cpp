#include "gateway/download/table_packager.h"

#include <cstring>
#include <functional>

#include "gateway/files/exchange_files.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

std::filesystem::path U8(const std::filesystem::path& dir, const char8_t* name) {
    return dir / std::u8string(name);
}

constexpr size_t kRecordsPerPacket = 10;

// The most read of each table file: several times what its line limit allows (100 categories,
// 5000 dishes of at most 65 bytes and a line end), so an over-long table still gets its own
// error; the two tables without a line limit get as much as the dish table. Past it the file
// is refused as one that cannot be read.
constexpr size_t kMaxCategoryFileBytes = 64 << 10;
constexpr size_t kMaxDishFileBytes = 1 << 20;
constexpr size_t kMaxUserFileBytes = 1 << 20;
constexpr size_t kMaxPasswordFileBytes = 1 << 20;

// A packaging failure: the status for the host, the table file and the reason for the stderr
// line.
struct Stop {
    std::optional<std::string> message;
    std::string file;
    std::string why;
};

// One table file as the packaging names it: in its status texts and in the stderr line.
struct Table {
    std::filesystem::path path;
    const char* name;  // as the status texts call it
    size_t max_bytes;  // the most read of the file

    std::string file() const { return Utf8ToGbk(path.filename().string()); }
    // A status of this table, with the same text on the stderr line.
    Stop Fail(const std::string& status) const { return Stop{status, file(), status}; }
};

// A table file as it was read when the download started: its lines, or why it could not be.
struct TableRead {
    bool ok = false;
    std::vector<std::string> lines;
    int error = 0;
};

TableRead ReadOnce(const Table& t) {
    TableRead r;
    r.ok = ReadTextLines(t.path, r.lines, t.max_bytes, &r.error);
    return r;
}

class Packager {
public:
    Packager(const std::filesystem::path& txt, DownloadPackage& out) : txt_(txt), out_(out) {}

    // The lines of a table read at the start; a read that failed stops the packaging with the
    // table's `missing` status when its turn comes, so the statuses keep the tables' order.
    static const std::vector<std::string>& Lines(const Table& t, const TableRead& r, const char* missing) {
        if (!r.ok) throw Stop{std::string(missing), t.file(), FileErrorText(r.error, t.max_bytes)};
        return r.lines;
    }

    // One record of a packet and its line in the table file (1-based), for the statuses.
    struct Record {
        size_t line;
        std::string text;
    };

    // The packet of `code` with `records`, closed at the table's line `last` (which a flagged
    // table need not have taken). A packet that one frame cannot carry ends the packaging: the
    // terminal is not to get half a download. A packet whose frame header would hold FF 15 (its
    // length with its sequence number) would leave the terminal's decoder restarting inside it:
    // it goes one record shorter, and the record cut off starts the next packet; a single record
    // that cannot go ends the packaging too.
    void Add(const Table& t, const char* code, const std::vector<Record>& records, size_t last) {
        size_t size = std::strlen(code);
        for (const auto& r : records) size += r.text.size();
        if (size > kMaxPayload) {
            const size_t first = records.empty() ? last : records.front().line;
            const std::string lines = "第" + std::to_string(first) +
                                      (first == last ? "" : "至" + std::to_string(last)) + "行";
            throw Stop{std::string(t.name) + lines + "超出一个下载包的长度,下载停止！", t.file(),
                       lines + "组成的下载包有" + std::to_string(size) + "字节，一帧最多" +
                           std::to_string(kMaxPayload) + "字节"};
        }
        size_t from = 0;
        do {
            const size_t index = out_.packets.size();
            size_t n = records.size() - from;
            std::string packet = code;
            for (size_t i = from; i < records.size(); ++i) packet += records[i].text;
            while (n > 1 && HeaderHoldsHead(PacketSeq(index), 1, packet.size()))
                packet.resize(packet.size() - records[from + --n].text.size());
            if (HeaderHoldsHead(PacketSeq(index), 1, packet.size())) {
                const std::string line = "第" + std::to_string(records[from].line) + "行";
                throw Stop{std::string(t.name) + line + "无法组成终端可读的下载包,下载停止！", t.file(),
                           line + "组成的第" + std::to_string(index + 1) + "个下载包有" +
                               std::to_string(packet.size()) + "字节，其帧头会含帧头标记FF 15"};
            }
            out_.packets.push_back(std::move(packet));
            from += n;
        } while (from < records.size());
    }

    // Every line a record; packets of ten records by line number.
    void Every(const Table& t, const char* code, const std::vector<std::string>& lines,
               const std::function<std::string(size_t, const std::string&)>& record) {
        std::vector<Record> buf;
        for (size_t i = 0; i < lines.size(); ++i) {
            buf.push_back({i + 1, ReplaceNonGbk(record(i, lines[i]))});
            if ((i + 1) % kRecordsPerPacket == 0 || i + 1 == lines.size()) {
                Add(t, code, buf, i + 1);
                buf.clear();
            }
        }
    }

    // Only the lines flagged "1" at `flag` (0-based); the last line closes the table even when
    // it is not flagged, which may leave a packet without records.
    void Flagged(const Table& t, const char* code, const std::vector<std::string>& lines, size_t flag, size_t cut) {
        std::vector<Record> buf;
        size_t flagged = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool last = i + 1 == lines.size();
            if (flag < lines[i].size() && lines[i][flag] == '1') {
                ++flagged;
                buf.push_back({i + 1, ReplaceNonGbk(lines[i].substr(0, cut))});
                if (flagged % kRecordsPerPacket == 0 || last) {
                    Add(t, code, buf, i + 1);
                    buf.clear();
                }
            } else if (last) {
                Add(t, code, buf, i + 1);
                buf.clear();
            }
        }
    }

    // Fixed-length table: every line as long as the first, which must be one of `lengths`.
    size_t CheckLengths(const Table& t, const std::vector<std::string>& lines, std::initializer_list<size_t> lengths,
                        size_t limit, const char* too_many) {
        if (lines.size() > limit) throw t.Fail(too_many);
        // Nothing to measure; a host still learns that its download did not go.
        if (lines.empty()) throw Stop{std::string(t.name) + "文件中没有任何行,下载停止！", t.file(), "文件中没有任何行"};
        const size_t len = lines[0].size();
        bool known = false;
        for (size_t l : lengths) known |= l == len;
        for (size_t n = 1; n <= lines.size(); ++n) {
            if ((n == 1 && !known) || lines[n - 1].size() != len)
                throw t.Fail(std::string(t.name) + "第" + std::to_string(n) + "行格式有错误,下载停止！");
        }
        return len;
    }

    void Queue(const char* code) { out_.codes.push_back(code); }

    void Run(const DownloadSwitches& sw) {
        const Table categories{CategoryFile(txt_), "菜品类别表", kMaxCategoryFileBytes},
            dishes{DishFile(txt_), "菜品表", kMaxDishFileBytes}, quick{DishFile(txt_), "快捷菜品表", kMaxDishFileBytes},
            users{UserFile(txt_), "用户信息", kMaxUserFileBytes},
            passwords{PasswordFile(txt_), "管理员密码", kMaxPasswordFileBytes};
        // Every file the download uses is read once, here at its start, and every table packed
        // from it takes its records from that one read: a host that replaces a file while this
        // download is packed or sent changes the next download, never half of this one.
        const TableRead cat_read = sw.categories ? ReadOnce(categories) : TableRead{},
                        dish_read = sw.dishes ? ReadOnce(dishes) : TableRead{},
                        user_read = sw.users ? ReadOnce(users) : TableRead{},
                        password_read = sw.passwords ? ReadOnce(passwords) : TableRead{};
        size_t cat_len = 0, dish_len = 0;
        if (sw.categories) {
            const auto& lines = Lines(categories, cat_read, "菜品类别表文件不存在,下载停止！");
            Queue("CLB ");
            cat_len = CheckLengths(categories, lines, {14, 15}, 100,
                                   "菜品类别条数大于所要求的最大下载条数100,下载停止！");
            Every(categories, "CLB ", lines, [](size_t, const std::string& l) { return l.substr(0, 14); });
        }
        if (sw.dishes) {
            const auto& lines = Lines(dishes, dish_read, "菜品表文件不存在,下载停止！");
            Queue("CPB ");
            dish_len = CheckLengths(dishes, lines, {50, 52, 63, 65}, 5000,
                                    "菜品条数大于所要求的最大下载条数5000,下载停止！");
            const size_t cut = (dish_len == 52 || dish_len == 65) ? dish_len - 2 : dish_len;
            Every(dishes, "CPB ", lines, [cut](size_t, const std::string& l) { return l.substr(0, cut); });
        }
        // The flagged tables come from the same reads as the tables they flag, which were packed
        // above: no second read can be missing or differ.
        const bool dish_flags = dish_len == 52 || dish_len == 65;
        if (dish_flags) {
            Queue("KJCP");
            Flagged(quick, "KJCP", dish_read.lines, dish_len - 2, dish_len - 2);
        }
        if (cat_len == 15) {
            Queue("YCL ");
            Flagged(categories, "YCL ", cat_read.lines, 14, 14);
        }
        if (dish_flags) {
            Queue("YCP ");
            Flagged(quick, "YCP ", dish_read.lines, dish_len - 1, dish_len - 2);
        }
        if (sw.users) {
            const auto& lines = Lines(users, user_read, "用户信息文件不存在,下载停止！");
            Queue("YHXX");
            static const size_t kWidths[] = {20, 11, 11, 100};
            Every(users, "YHXX", lines, [](size_t i, const std::string& l) {
                return i < 4 ? PadOrCut(l, kWidths[i]) : l;
            });
        }
        if (sw.passwords) {
            const auto& lines = Lines(passwords, password_read, "管理员密码文件不存在,下载停止！");
            Queue("XGMM");
            for (size_t i = 0; i < lines.size(); ++i) Add(passwords, "XGMM", {{i + 1, ReplaceNonGbk(lines[i])}}, i + 1);
        }
    }

private:
    std::filesystem::path txt_;
    DownloadPackage& out_;
};

}  // namespace

std::string DownloadPackage::Header() const {
    std::string h = "QBKS";
    for (const auto& c : codes) h += c;
    return h;
}

std::filesystem::path CategoryFile(const std::filesystem::path& d) { return U8(d, u8"菜品类别表.txt"); }
std::filesystem::path DishFile(const std::filesystem::path& d) { return U8(d, u8"菜品表.txt"); }
std::filesystem::path UserFile(const std::filesystem::path& d) { return U8(d, u8"用户信息.txt"); }
std::filesystem::path PasswordFile(const std::filesystem::path& d) { return U8(d, u8"管理员密码.txt"); }

DownloadPackage PackageTables(const std::filesystem::path& txt_dir, const DownloadSwitches& sw) {
    DownloadPackage out;
    try {
        Packager(txt_dir, out).Run(sw);
        out.ok = true;
    } catch (const Stop& s) {
        out.error = s.message;
        out.failed_file = s.file;
        out.why = s.why;
        out.packets.clear();
    }
    return out;
}

}  // namespace zentor
