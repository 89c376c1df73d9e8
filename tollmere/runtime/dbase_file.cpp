#include "tollmere/runtime/dbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tollmere/runtime/dbf_in_memory.h"
#include "tollmere/runtime/file_path.h"
#include "tollmere/runtime/file_replacement.h"
#include "tollmere/runtime/text.h"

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
        problem = "too short for a dBase file (" + std::to_string(b.size()) + " bytes)";
        return std::nullopt;
    }
    // The low three bits are the format's level: 3 for dBase III and IV, with or without memos.
    if ((byte_at(b, 0) & 0x07) != 3) {
        problem = "not a dBase III file";
        return std::nullopt;
    }
    Shape s{u16(b, 8), u16(b, 10), u32(b, 4), {}};
    if (s.header_length > b.size()) {
        problem = "a header of " + std::to_string(s.header_length) + " bytes in a file of " + std::to_string(b.size());
        return std::nullopt;
    }
    std::size_t at = kHeaderBytes, offset = 1;
    while (at < s.header_length && b[at] != kTerminator) {
        if (at + kDescriptorBytes >= s.header_length) break;
        // A width is byte 16 alone, as shapelib reads it, whatever the type: a text field
        // that counts on byte 17 to be wider does not add up to its record and is refused.
        const std::size_t width = byte_at(b, at + 16);
        if (width == 0) {
            problem = "field " + std::to_string(s.widths.size() + 1) + " has no width";
            return std::nullopt;
        }
        offset += width;
        s.widths.push_back(width);
        at += kDescriptorBytes;
    }
    if (at >= s.header_length || b[at] != kTerminator || s.widths.empty()) {
        problem = "field descriptors that do not end inside the header";
        return std::nullopt;
    }
    if (offset != s.record_length) {
        problem = "fields of " + std::to_string(offset) + " bytes in records of " + std::to_string(s.record_length);
        return std::nullopt;
    }
    const std::uint64_t size = s.header_length + std::uint64_t(s.records) * s.record_length;
    if (b.size() != size && !(b.size() == size + 1 && b.back() == kEndOfFile)) {
        problem = std::to_string(b.size()) + " bytes where the header gives " + std::to_string(s.records) +
                  " records of " + std::to_string(s.record_length) + " after " + std::to_string(s.header_length);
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
        error = "no dBase file holds " + std::to_string(columns.size()) + " columns and " +
                std::to_string(rows.size()) + " rows";
        return std::nullopt;
    }
    DbfBytes file;
    {
        const DbfHandle dbf = create_dbf(file, kCodePage936);
        if (!dbf) {
            error = "shapelib made no dBase file";
            return std::nullopt;
        }
        DBFSetLastModifiedDate(dbf.get(), std::clamp(saved_on.year() - 1900, 0, 255), saved_on.month(), saved_on.day());
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const FieldFormat& format = formats[f];
            if (DBFAddNativeFieldType(dbf.get(), field_name(columns[f].name).c_str(), format.type, int(format.width),
                                      format.decimals) < 0) {
                error = "shapelib took no field " + columns[f].name;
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
                        error = "row " + std::to_string(r + 1) + ": " + columns[f].name + " does not fit in " +
                                std::to_string(formats[f].width) + " digits";
                        return std::nullopt;
                    }
                }
                const int written = bytes ? DBFWriteAttributeDirectly(dbf.get(), int(r), int(f), bytes->data())
                                          : DBFWriteNULLAttribute(dbf.get(), int(r), int(f));
                if (!written) {
                    error = "shapelib did not write row " + std::to_string(r + 1);
                    return std::nullopt;
                }
            }
        }
    }  // closing the file writes its header, with the records' count and the date, last
    if (file.failed) {
        error = "shapelib could not write the file in memory";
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
        error = "the new file would not read back: " + error;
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
        problem = "cannot open " + path.string() + ": " + std::strerror(errno);
        return -5;
    }
    struct stat status {};
    std::string bytes;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) bytes.reserve(std::size_t(status.st_size));
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buf, std::size_t(n));
    }
    ::close(fd);
    if (!ok) {
        problem = "cannot read " + path.string();
        return -5;
    }
    const long read = read_dbase_bytes(bytes, columns, rows, problem, fields);
    if (read < 0) problem = path.string() + ": " + problem;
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
        problem = "shapelib reads the header otherwise";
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
            problem = "shapelib reads field " + std::to_string(f + 1) + " otherwise";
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
            problem = "a field " + right_trim(name) + " (" + std::string(1, types.back()) + " " +
                      std::to_string(width) + "," + std::to_string(decimals) + ") that is none of this file's columns";
            return -4;
        }
    }
    if (match == DbaseFields::Exactly && fields != columns.size()) {
        problem = std::to_string(fields) + " fields where this file has " + std::to_string(columns.size()) + " columns";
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
        problem = "shapelib could not read every record";
        return -4;
    }
    rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return long(read.size());
}

}  // namespace tollmere
