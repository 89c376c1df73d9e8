#include "tollmere/runtime/dbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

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
constexpr char kDeleted = '*';
constexpr unsigned char kDbase3 = 0x03;
// The language driver of code page 936, so a reader knows the texts are GBK.
constexpr unsigned char kCodePage936 = 122;
constexpr std::size_t kMaxTextWidth = 254;

struct Field {
    std::string name;
    char type;
    std::size_t offset;  // within the record, the flag byte being 0
    std::size_t width;
};

struct Shape {
    std::size_t header_length;
    std::size_t record_length;
    std::size_t records;
    std::vector<Field> fields;
};

unsigned byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned u16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t u32(std::string_view b, std::size_t at) {
    return std::uint32_t(u16(b, at)) | std::uint32_t(u16(b, at + 2)) << 16;
}
void put_u16(std::string& b, std::size_t at, std::size_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}
void put_u32(std::string& b, std::size_t at, std::size_t v) {
    put_u16(b, at, v & 0xFFFF);
    put_u16(b, at + 2, v >> 16 & 0xFFFF);
}

std::string field_name(const std::string& column) { return column.substr(0, 10); }

// The one check for every file read and every file written: the header, the field descriptors
// and the size agree, so each record lies whole inside the bytes and no count is believed that
// the bytes cannot hold.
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
        std::string_view d = b.substr(at, kDescriptorBytes);
        Field f{std::string(d.substr(0, std::min(kNameBytes, d.find('\0')))), d[11], offset, byte_at(d, 16)};
        f.name = right_trim(f.name);
        // Character fields wider than 255 bytes keep the high byte of their width where
        // numbers keep their decimals.
        if (f.type == 'C') f.width += byte_at(d, 17) << 8;
        if (f.width == 0) {
            problem = "field " + f.name + " has no width";
            return std::nullopt;
        }
        offset += f.width;
        s.fields.push_back(std::move(f));
        at += kDescriptorBytes;
    }
    if (at >= s.header_length || b[at] != kTerminator || s.fields.empty()) {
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

// A value as its field's bytes: texts on the left, numbers on the right; an empty number or
// date is what dBase writes for one. Nothing when a number does not fit its field.
std::optional<std::string> field_bytes(const Column& column, const FieldFormat& format, const Value& v) {
    std::string text;
    switch (column.type) {
        case ColumnType::Long:
        case ColumnType::Decimal:
            if (v.is_null()) return std::string(format.width, '*');
            text = column.type == ColumnType::Long ? number_text(v.as_long().value_or(0))
                                                   : v.as_decimal().value_or(Decimal()).fixed(format.decimals);
            if (text.size() > format.width) return std::nullopt;
            return std::string(format.width - text.size(), ' ') + text;
        case ColumnType::Date: {
            const Nullable<DateTime> d = v.as_datetime();
            if (d.is_null()) return std::string(format.width, '0');
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.value().year(), d.value().month(), d.value().day());
            text = buf;
            break;
        }
        case ColumnType::DateTime:
        case ColumnType::Text: text = left_whole(v.as_text().value_or(""), long(format.width)); break;
    }
    text.resize(format.width, ' ');
    return text;
}

std::optional<std::string> dbase_bytes(const std::vector<Column>& columns, const std::vector<std::vector<Value>>& rows,
                                       const DateTime& saved_on, std::string& error) {
    std::vector<FieldFormat> formats;
    std::size_t record_length = 1;
    for (const Column& c : columns) {
        formats.push_back(format_of(c));
        record_length += formats.back().width;
    }
    const std::size_t header_length = kHeaderBytes + kDescriptorBytes * columns.size() + 1;
    if (columns.empty() || header_length > 0xFFFF || record_length > 0xFFFF || rows.size() > 0xFFFFFFFFu) {
        error = "no dBase file holds " + std::to_string(columns.size()) + " columns and " +
                std::to_string(rows.size()) + " rows";
        return std::nullopt;
    }
    std::string b(header_length, '\0');
    b[0] = char(kDbase3);
    b[1] = char(std::clamp(saved_on.year() - 1900, 0, 255));
    b[2] = char(saved_on.month());
    b[3] = char(saved_on.day());
    put_u32(b, 4, rows.size());
    put_u16(b, 8, header_length);
    put_u16(b, 10, record_length);
    b[29] = char(kCodePage936);
    for (std::size_t f = 0; f < columns.size(); ++f) {
        const std::size_t at = kHeaderBytes + kDescriptorBytes * f;
        const std::string name = field_name(columns[f].name);
        std::copy(name.begin(), name.end(), b.begin() + std::ptrdiff_t(at));
        b[at + 11] = formats[f].type;
        b[at + 16] = char(formats[f].width);
        b[at + 17] = char(formats[f].decimals);
    }
    b.back() = kTerminator;
    b.reserve(header_length + rows.size() * record_length + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        b += ' ';
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const Value v = f < rows[r].size() ? rows[r][f] : Value();
            std::optional<std::string> bytes = field_bytes(columns[f], formats[f], v);
            if (!bytes) {
                error = "row " + std::to_string(r + 1) + ": " + columns[f].name + " does not fit in " +
                        std::to_string(formats[f].width) + " digits";
                return std::nullopt;
            }
            b += *bytes;
        }
    }
    b += kEndOfFile;
    return b;
}

Value field_value(const Column& column, char field_type, std::string_view raw) {
    std::string s(raw.substr(0, raw.find('\0')));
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
    return right_trim(left_whole(text, long(text_width(column))));
}

bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, const DateTime& saved_on, std::string& error) {
    const std::optional<std::string> bytes = dbase_bytes(columns, rows, saved_on, error);
    if (!bytes) return false;
    // What is written passes the check every read makes, or it is not written.
    const std::optional<Shape> shape = dbase_shape(*bytes, error);
    if (!shape || shape->records != rows.size()) {
        error = "the new file would not read back: " + error;
        return false;
    }
    return replace_file(native_path(gbk_path), *bytes, error);
}

long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                std::vector<std::vector<Value>>& rows, std::string& problem) {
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
    const long read = read_dbase_bytes(bytes, columns, rows, problem);
    if (read < 0) problem = path.string() + ": " + problem;
    return read;
}

long read_dbase_bytes(std::string_view bytes, const std::vector<Column>& columns,
                      std::vector<std::vector<Value>>& rows, std::string& problem) {
    const std::optional<Shape> shape = dbase_shape(bytes, problem);
    if (!shape) return -4;
    std::vector<const Field*> field_of(columns.size(), nullptr);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (const Field& f : shape->fields)
            if (!field_of[c] && lower(f.name) == lower(field_name(columns[c].name))) field_of[c] = &f;
    long read = 0;
    for (std::size_t r = 0; r < shape->records; ++r) {
        const std::string_view record = bytes.substr(shape->header_length + r * shape->record_length, shape->record_length);
        if (record[0] == kDeleted) continue;
        std::vector<Value> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const Field* f = field_of[c]) row[c] = field_value(columns[c], f->type, record.substr(f->offset, f->width));
        rows.push_back(std::move(row));
        ++read;
    }
    return read;
}

}  // namespace tollmere
