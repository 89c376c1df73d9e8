#include "tollmere/datawindow/dbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tollmere/base/file_path.h"
#include "tollmere/base/file_replacement.h"
#include "tollmere/base/text.h"
#include "tollmere/base/whole_file.h"
#include "tollmere/datawindow/dbf_in_memory.h"

namespace tollmere {
namespace {

// The parts of a dBase III file: a 32-byte header, 32 bytes per field, the terminator, the
// records (a flag byte, then the fields side by side) and one end-of-file byte.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kDescriptorBytes = 32;
constexpr std::size_t kNameBytes = 11;
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
// The language driver of code page 936, so a reader knows the texts are GBK.
constexpr const char* kCodePage936 = "LDID/122";
constexpr std::size_t kMaxTextWidth = 254;

struct Shape {
    std::size_t header_length;
    std::size_t record_length;
    std::size_t records;
    std::vector<std::size_t> widths;  // of the fields, in order
};

unsigned byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned u16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t u32(std::string_view b, std::size_t at) {
    return std::uint32_t(u16(b, at)) | std::uint32_t(u16(b, at + 2)) << 16;
}

std::string field_name(const std::string& column) { return column.substr(0, 10); }

// A field's text ends at a NUL byte for every reader, so nothing after one is stored.
std::string before_nul(const std::string& text) { return text.substr(0, text.find('\0')); }

// The one check for every file read and every file written: the header, the field descriptors
// and the size agree, so each record lies whole inside the bytes and no count is believed that
// the bytes cannot hold. shapelib believes a header as it stands, so no bytes reach it before
// they pass.
std::optional<Shape> dbase_shape(std::string_view b, std::string& problem) {
    if (b.size() < kHeaderBytes + 1) {
        problem = "文件只有" + std::to_string(b.size()) + "字节,不是dBase文件";
        return std::nullopt;
    }
    // The low three bits are the format's level: 3 for dBase III and IV, with or without memos.
    if ((byte_at(b, 0) & 0x07) != 3) {
        problem = "不是dBase III文件";
        return std::nullopt;
    }
    Shape s{u16(b, 8), u16(b, 10), u32(b, 4), {}};
    if (s.header_length > b.size()) {
        problem = "文件头" + std::to_string(s.header_length) + "字节,而文件只有" + std::to_string(b.size()) + "字节";
        return std::nullopt;
    }
    std::size_t at = kHeaderBytes, offset = 1;
    while (at < s.header_length && b[at] != kTerminator) {
        if (at + kDescriptorBytes >= s.header_length) break;
        // A width is byte 16 alone, as shapelib reads it, whatever the type: a text field
        // that counts on byte 17 to be wider does not add up to its record and is refused.
        const std::size_t width = byte_at(b, at + 16);
        if (width == 0) {
            problem = "第" + std::to_string(s.widths.size() + 1) + "个字段没有宽度";
            return std::nullopt;
        }
        offset += width;
        s.widths.push_back(width);
        at += kDescriptorBytes;
    }
    if (at >= s.header_length || b[at] != kTerminator || s.widths.empty()) {
        problem = "字段说明超出文件头";
        return std::nullopt;
    }
    if (offset != s.record_length) {
        problem = "字段共" + std::to_string(offset) + "字节,而记录长" + std::to_string(s.record_length) + "字节";
        return std::nullopt;
    }
    const std::uint64_t size = s.header_length + std::uint64_t(s.records) * s.record_length;
    if (b.size() != size && !(b.size() == size + 1 && b.back() == kEndOfFile)) {
        problem = "文件" + std::to_string(b.size()) + "字节,与文件头所说的" + std::to_string(s.header_length) + "字节加" +
                  std::to_string(s.records) + "条" + std::to_string(s.record_length) + "字节的记录不符";
        return std::nullopt;
    }
    return s;
}

std::size_t text_width(const Column& column) {
    return std::size_t(std::clamp(column.width, 1, int(kMaxTextWidth)));
}

struct FieldFormat {
    char type;
    std::size_t width;
    int decimals;
};

FieldFormat format_of(const Column& column) {
    switch (column.type) {
        case ColumnType::Long: return {'N', 11, 0};
        case ColumnType::Decimal: return {'N', 19, 4};
        case ColumnType::Date: return {'D', 8, 0};
        case ColumnType::DateTime: return {'C', 23, 0};
        case ColumnType::Text: break;
    }
    return {'C', text_width(column), 0};
}

// Whether a field holds a column's values as they are written back: of the column's kind, a
// text or number no wider than the column's field (a wider one would be cut, or not fit), a
// whole number without places.
bool field_holds(char type, std::size_t width, int decimals, const Column& column) {
    switch (column.type) {
        case ColumnType::Long:
        case ColumnType::Decimal:
            return (type == 'N' || type == 'F') && width <= format_of(column).width &&
                   decimals <= format_of(column).decimals;
        case ColumnType::Date: return type == 'D';
        case ColumnType::DateTime:
        case ColumnType::Text: return type == 'C' && width <= text_width(column);
    }
    return false;
}

// A value's field bytes, for DBFWriteAttributeDirectly: texts on the left, numbers on the
// right. Numbers are written from their own digits rather than through a double, which would
// lose the last of a decimal's nineteen. Nothing when a number does not fit its field.
std::optional<std::string> field_bytes(const Column& column, const FieldFormat& format, const Value& v) {
    std::string text;
    switch (column.type) {
        case ColumnType::Long:
        case ColumnType::Decimal:
            text = column.type == ColumnType::Long ? number_text(v.as_long().value_or(0))
                                                   : v.as_decimal().value_or(Decimal()).fixed(format.decimals);
            if (text.size() > format.width) return std::nullopt;
            return std::string(format.width - text.size(), ' ') + text;
        case ColumnType::Date: {
            const Nullable<DateTime> d = v.as_datetime();
            if (d.is_null()) return std::string(format.width, '0');  // what dBase writes for no date
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.value().year(), d.value().month(), d.value().day());
            text = buf;
            break;
        }
        case ColumnType::DateTime:
        case ColumnType::Text: text = left_whole(before_nul(v.as_text().value_or("")), long(format.width)); break;
    }
    text.resize(format.width, ' ');
    return text;
}

// The whole file as shapelib writes it: an empty value as dBase writes one (blanks, zeros for
// a date, asterisks for a number), and the header's date of last update `saved_on`.
std::optional<std::string> dbase_bytes(const std::vector<Column>& columns, const std::vector<std::vector<Value>>& rows,
                                       const DateTime& saved_on, std::string& error) {
    std::vector<FieldFormat> formats;
    std::size_t record_length = 1;
    for (const Column& c : columns) {
        formats.push_back(format_of(c));
        record_length += formats.back().width;
    }
    const std::size_t header_length = kHeaderBytes + kDescriptorBytes * columns.size() + 1;
    if (columns.empty() || header_length > 0xFFFF || record_length > 0xFFFF || rows.size() > INT_MAX) {
        error = "dBase文件容纳不下" + std::to_string(columns.size()) + "列" + std::to_string(rows.size()) + "行";
        return std::nullopt;
    }
    DbfBytes file;
    {
        const DbfHandle dbf = create_dbf(file, kCodePage936);
        if (!dbf) {
            error = "未能建立dBase文件";
            return std::nullopt;
        }
        DBFSetLastModifiedDate(dbf.get(), std::clamp(saved_on.year() - 1900, 0, 255), saved_on.month(), saved_on.day());
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const FieldFormat& format = formats[f];
            if (DBFAddNativeFieldType(dbf.get(), field_name(columns[f].name).c_str(), format.type, int(format.width),
                                      format.decimals) < 0) {
                error = "未能建立字段" + columns[f].name;
                return std::nullopt;
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t f = 0; f < columns.size(); ++f) {
                const Value v = f < rows[r].size() ? rows[r][f] : Value();
                std::optional<std::string> bytes;
                if (!v.is_null()) {
                    bytes = field_bytes(columns[f], formats[f], v);
                    if (!bytes) {
                        error = "第" + std::to_string(r + 1) + "行:" + columns[f].name + "超出" +
                                std::to_string(formats[f].width) + "位";
                        return std::nullopt;
                    }
                }
                const int written = bytes ? DBFWriteAttributeDirectly(dbf.get(), int(r), int(f), bytes->data())
                                          : DBFWriteNULLAttribute(dbf.get(), int(r), int(f));
                if (!written) {
                    error = "未能写入第" + std::to_string(r + 1) + "行";
                    return std::nullopt;
                }
            }
        }
    }  // closing the file writes its header, with the records' count and the date, last
    if (file.failed) {
        error = "未能在内存中写成文件";
        return std::nullopt;
    }
    return std::move(file.bytes);
}

Value field_value(const Column& column, char field_type, std::string_view raw) {
    std::string s = before_nul(std::string(raw));
    switch (column.type) {
        case ColumnType::Text:
            // A number field's digits stand on the right: only a text keeps its leading blanks.
            return Value(field_type == 'C' ? right_trim(s) : trim(s));
        case ColumnType::Long:
        case ColumnType::Decimal:
            s = trim(s);
            if (s.empty() || s[0] == '*') return Value();
            if (column.type == ColumnType::Long) return Value(static_cast<long long>(to_decimal(s).truncated()));
            return Value(to_decimal(s));
        case ColumnType::Date:
            if (s.size() == 8)
                if (auto d = DateTime::parse(s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2)))
                    return Value(*d);
            return Value();
        case ColumnType::DateTime:
            if (auto d = DateTime::parse(trim(s))) return Value(*d);
            return Value();
    }
    return Value();
}

}  // namespace

std::string dbase_text(const Column& column, const std::string& text) {
    return right_trim(left_whole(before_nul(text), long(text_width(column))));
}

std::optional<std::string> dbase_file_bytes(const std::vector<Column>& columns,
                                            const std::vector<std::vector<Value>>& rows, const DateTime& saved_on,
                                            std::string& error) {
    std::optional<std::string> bytes = dbase_bytes(columns, rows, saved_on, error);
    if (!bytes) return std::nullopt;
    // What is written passes the check every read makes, or it is not written.
    const std::optional<Shape> shape = dbase_shape(*bytes, error);
    if (!shape || shape->records != rows.size()) {
        error = "新文件无法读回:" + error;
        return std::nullopt;
    }
    return bytes;
}

bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, const DateTime& saved_on, std::string& error) {
    const std::optional<std::string> bytes = dbase_file_bytes(columns, rows, saved_on, error);
    return bytes && replace_file(native_path(gbk_path), *bytes, error);
}

long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                std::vector<std::vector<Value>>& rows, std::string& problem, DbaseFields fields) {
    const std::filesystem::path path = native_path(gbk_path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "无法打开" + gbk_path + ":" + std::strerror(errno);
        return -5;
    }
    struct stat status {};
    std::string bytes;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        bytes.reserve(std::size_t(status.st_size));
        ok = read_to_end(fd, bytes) == 0;
    }
    ::close(fd);
    if (!ok) {
        problem = "无法读取" + gbk_path;
        return -5;
    }
    const long read = read_dbase_bytes(bytes, columns, rows, problem, fields);
    if (read < 0) problem = gbk_path + ":" + problem;
    return read;
}

long read_dbase_bytes(std::string_view bytes, const std::vector<Column>& columns,
                      std::vector<std::vector<Value>>& rows, std::string& problem, DbaseFields match) {
    const std::optional<Shape> shape = dbase_shape(bytes, problem);
    if (!shape) return -4;
    // Only now does shapelib see the bytes, and it must see in them what the check saw.
    DbfBytes file{std::string(bytes)};
    const DbfHandle dbf = open_dbf(file);
    DBFInfo* const h = dbf.get();
    const std::size_t fields = shape->widths.size();
    if (!h || DBFGetRecordCount(h) < 0 || std::size_t(DBFGetRecordCount(h)) != shape->records ||
        std::size_t(DBFGetFieldCount(h)) != fields) {
        problem = "文件头无法读取";
        return -4;
    }
    std::vector<int> field_of(columns.size(), -1);
    std::vector<std::size_t> offsets;  // within a record, its flag byte being 0
    std::vector<char> types;
    std::size_t offset = 1;
    for (std::size_t f = 0; f < fields; ++f) {
        char name[kNameBytes + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, int(f), name, &width, &decimals);
        if (std::size_t(width) != shape->widths[f]) {
            problem = "第" + std::to_string(f + 1) + "个字段无法读取";
            return -4;
        }
        offsets.push_back(offset);
        offset += shape->widths[f];
        types.push_back(DBFGetNativeFieldType(h, int(f)));
        std::size_t claimed = columns.size();
        for (std::size_t c = 0; c < columns.size() && claimed == columns.size(); ++c)
            if (field_of[c] < 0 && lower(right_trim(name)) == lower(field_name(columns[c].name))) {
                field_of[c] = int(f);
                claimed = c;
            }
        if (match == DbaseFields::Exactly &&
            (claimed == columns.size() || !field_holds(types.back(), shape->widths[f], decimals, columns[claimed]))) {
            problem = "字段" + right_trim(name) + "(" + std::string(1, types.back()) + " " + std::to_string(width) + "," +
                      std::to_string(decimals) + ")不是本文件的列";
            return -4;
        }
    }
    if (match == DbaseFields::Exactly && fields != columns.size()) {
        problem = "文件有" + std::to_string(fields) + "个字段,应为" + std::to_string(columns.size()) + "个";
        return -4;
    }
    std::vector<std::vector<Value>> read;
    bool whole = true;
    for (int r = 0; whole && r < int(shape->records); ++r) {
        if (DBFIsRecordDeleted(h, r)) continue;
        const char* record = DBFReadTuple(h, r);
        whole = record != nullptr;
        std::vector<Value> row(columns.size());
        for (std::size_t c = 0; whole && c < columns.size(); ++c) {
            const int f = field_of[c];
            if (f < 0) continue;
            // shapelib's own text reader drops a text's leading blanks with its padding: a
            // text field is taken from the record as it stands.
            std::string_view raw(record + offsets[std::size_t(f)], shape->widths[std::size_t(f)]);
            if (types[std::size_t(f)] != 'C') {
                const char* text = DBFReadStringAttribute(h, r, f);
                whole = text != nullptr;
                if (whole) raw = text;
            }
            row[c] = field_value(columns[c], types[std::size_t(f)], raw);
        }
        if (whole) read.push_back(std::move(row));
    }
    if (!whole || file.failed) {
        problem = "未能读出全部记录";
        return -4;
    }
    rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return long(read.size());
}

}  // namespace tollmere
