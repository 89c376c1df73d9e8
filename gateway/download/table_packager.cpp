#include "gateway/download/table_packager.h"

#include <functional>

#include "gateway/files/exchange_files.h"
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

// A packaging failure: nullopt message means the packaging stops without a status.
struct Stop {
    std::optional<std::string> message;
};

class Packager {
public:
    Packager(const std::filesystem::path& txt, DownloadPackage& out) : txt_(txt), out_(out) {}

    std::vector<std::string> Read(const std::filesystem::path& file, size_t max_bytes, const char* missing) {
        std::vector<std::string> lines;
        if (!ReadTextLines(file, lines, max_bytes)) throw Stop{std::string(missing)};
        return lines;
    }

    // Every line a record; packets of ten records by line number.
    void Every(const char* code, const std::vector<std::string>& lines,
               const std::function<std::string(size_t, const std::string&)>& record) {
        std::string buf;
        for (size_t i = 0; i < lines.size(); ++i) {
            buf += record(i, lines[i]);
            if ((i + 1) % kRecordsPerPacket == 0 || i + 1 == lines.size()) {
                out_.packets.push_back(code + buf);
                buf.clear();
            }
        }
    }

    // Only the lines flagged "1" at `flag` (0-based); the last line closes the table even when
    // it is not flagged, which may leave a packet without records.
    void Flagged(const char* code, const std::vector<std::string>& lines, size_t flag, size_t cut) {
        std::string buf;
        size_t flagged = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool last = i + 1 == lines.size();
            if (flag < lines[i].size() && lines[i][flag] == '1') {
                ++flagged;
                buf += lines[i].substr(0, cut);
                if (flagged % kRecordsPerPacket == 0 || last) {
                    out_.packets.push_back(code + buf);
                    buf.clear();
                }
            } else if (last) {
                out_.packets.push_back(code + buf);
                buf.clear();
            }
        }
    }

    // Fixed-length table: every line as long as the first, which must be one of `lengths`.
    size_t CheckLengths(const std::vector<std::string>& lines, std::initializer_list<size_t> lengths,
                        const std::string& name, size_t limit, const char* too_many) {
        if (lines.size() > limit) throw Stop{std::string(too_many)};
        if (lines.empty()) throw Stop{};  // nothing to measure: ends without a status
        const size_t len = lines[0].size();
        bool known = false;
        for (size_t l : lengths) known |= l == len;
        for (size_t n = 1; n <= lines.size(); ++n) {
            if ((n == 1 && !known) || lines[n - 1].size() != len)
                throw Stop{name + "第" + std::to_string(n) + "行格式有错误,下载停止！"};
        }
        return len;
    }

    void Queue(const char* code) { out_.codes.push_back(code); }

    void Run(const DownloadSwitches& sw) {
        size_t cat_len = 0, dish_len = 0;
        if (sw.categories) {
            auto lines = Read(CategoryFile(txt_), kMaxCategoryFileBytes, "菜品类别表文件不存在,下载停止！");
            Queue("CLB ");
            cat_len = CheckLengths(lines, {14, 15}, "菜品类别表", 100,
                                   "菜品类别条数大于所要求的最大下载条数100,下载停止！");
            Every("CLB ", lines, [](size_t, const std::string& l) { return l.substr(0, 14); });
        }
        if (sw.dishes) {
            auto lines = Read(DishFile(txt_), kMaxDishFileBytes, "菜品表文件不存在,下载停止！");
            Queue("CPB ");
            dish_len = CheckLengths(lines, {50, 52, 63, 65}, "菜品表", 5000,
                                    "菜品条数大于所要求的最大下载条数5000,下载停止！");
            const size_t cut = (dish_len == 52 || dish_len == 65) ? dish_len - 2 : dish_len;
            Every("CPB ", lines, [cut](size_t, const std::string& l) { return l.substr(0, cut); });
        }
        const bool dish_flags = dish_len == 52 || dish_len == 65;
        if (dish_flags) {
            auto lines = Read(DishFile(txt_), kMaxDishFileBytes, "快捷菜品表文件不存在,下载停止！");
            Queue("KJCP");
            Flagged("KJCP", lines, dish_len - 2, dish_len - 2);
        }
        if (cat_len == 15) {
            auto lines = Read(CategoryFile(txt_), kMaxCategoryFileBytes, "菜品类别表文件不存在,下载停止！");
            Queue("YCL ");
            Flagged("YCL ", lines, 14, 14);
        }
        if (dish_flags) {
            auto lines = Read(DishFile(txt_), kMaxDishFileBytes, "快捷菜品表文件不存在,下载停止！");
            Queue("YCP ");
            Flagged("YCP ", lines, dish_len - 1, dish_len - 2);
        }
        if (sw.users) {
            auto lines = Read(UserFile(txt_), kMaxUserFileBytes, "用户信息文件不存在,下载停止！");
            Queue("YHXX");
            static const size_t kWidths[] = {20, 11, 11, 100};
            Every("YHXX", lines, [](size_t i, const std::string& l) {
                return i < 4 ? PadOrCut(l, kWidths[i]) : l;
            });
        }
        if (sw.passwords) {
            auto lines = Read(PasswordFile(txt_), kMaxPasswordFileBytes, "管理员密码文件不存在,下载停止！");
            Queue("XGMM");
            for (const auto& l : lines) out_.packets.push_back("XGMM" + l);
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
        out.packets.clear();
    }
    return out;
}

}  // namespace zentor
