#include "tollmere/runtime/dbase_file.h"

#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tollmere/runtime/file_path.h"
#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

std::string field_name(const std::string& column) { return column.substr(0, 10); }

struct DbfCloser {
    void operator()(DBFInfo* h) const {
        if (h) DBFClose(h);
    }
};
using Dbf = std::unique_ptr<DBFInfo, DbfCloser>;

}  // namespace

bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, std::string& error) {
    namespace fs = std::filesystem;
    fs::path target = native_path(gbk_path);
    // Written beside the target and renamed over it, so a failed write never costs the old file.
    fs::path temp = target;
    temp += ".tmp" + std::to_string(getpid()) + ".dbf";
    {
        // "LDID/122": the language driver byte of code page 936, kept inside the file itself.
        Dbf dbf(DBFCreateEx(temp.c_str(), "LDID/122"));
        if (!dbf) {
            error = "cannot create " + temp.string();
            return false;
        }
        for (const Column& c : columns) {
            std::string name = field_name(c.name);
            int rc = -1;
            switch (c.type) {
                case ColumnType::Text:
                    rc = DBFAddField(dbf.get(), name.c_str(), FTString, std::max(1, std::min(254, c.width)), 0);
                    break;
                case ColumnType::Long: rc = DBFAddField(dbf.get(), name.c_str(), FTInteger, 11, 0); break;
                case ColumnType::Decimal: rc = DBFAddField(dbf.get(), name.c_str(), FTDouble, 19, 4); break;
                case ColumnType::Date: rc = DBFAddNativeFieldType(dbf.get(), name.c_str(), 'D', 8, 0); break;
                case ColumnType::DateTime: rc = DBFAddField(dbf.get(), name.c_str(), FTString, 23, 0); break;
            }
            if (rc < 0) {
                error = "cannot add field " + name;
                std::error_code ec;
                fs::remove(temp, ec);
                return false;
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            int rec = int(r);
            for (std::size_t f = 0; f < columns.size(); ++f) {
                const Value v = f < rows[r].size() ? rows[r][f] : Value();
                int field = int(f);
                int ok;
                if (v.is_null()) {
                    ok = DBFWriteNULLAttribute(dbf.get(), rec, field);
                } else {
                    switch (columns[f].type) {
                        case ColumnType::Long:
                            ok = DBFWriteIntegerAttribute(dbf.get(), rec, field, int(v.as_long().value()));
                            break;
                        case ColumnType::Decimal:
                            ok = DBFWriteDoubleAttribute(dbf.get(), rec, field, v.as_decimal().value().to_double());
                            break;
                        case ColumnType::Date: {
                            auto d = v.as_datetime();
                            char buf[16] = "";
                            if (!d.is_null())
                                std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.value().year(), d.value().month(),
                                              d.value().day());
                            ok = DBFWriteStringAttribute(dbf.get(), rec, field, buf);
                            break;
                        }
                        default: ok = DBFWriteStringAttribute(dbf.get(), rec, field, v.as_text().value().c_str());
                    }
                }
                if (!ok && !v.is_null() && columns[f].type != ColumnType::Text) {
                    error = "cannot write record " + std::to_string(r + 1);
                    dbf.reset();
                    std::error_code ec;
                    fs::remove(temp, ec);
                    return false;
                }
            }
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        error = ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns, std::vector<std::vector<Value>>& rows) {
    std::string path = native_path(gbk_path).string();
    if (!std::filesystem::is_regular_file(path)) return -5;
    Dbf dbf(DBFOpen(path.c_str(), "rb"));
    if (!dbf) return -5;
    std::vector<int> field_of(columns.size(), -1);
    int fields = DBFGetFieldCount(dbf.get());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (int f = 0; f < fields; ++f) {
            char name[12] = {};
            DBFGetFieldInfo(dbf.get(), f, name, nullptr, nullptr);
            if (lower(name) == lower(field_name(columns[c].name))) field_of[c] = f;
        }
    }
    int records = DBFGetRecordCount(dbf.get());
    long read = 0;
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(dbf.get(), r)) continue;
        std::vector<Value> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            int f = field_of[c];
            if (f < 0) continue;
            const char* raw = DBFReadStringAttribute(dbf.get(), r, f);
            std::string s = raw ? raw : "";
            switch (columns[c].type) {
                case ColumnType::Text:
                    // dBase has no NULL text: an empty field is the empty text.
                    row[c] = Value(s);
                    break;
                case ColumnType::Long:
                case ColumnType::Decimal:
                    if (DBFIsAttributeNULL(dbf.get(), r, f) || trim(s).empty()) break;
                    if (columns[c].type == ColumnType::Long)
                        row[c] = Value(static_cast<long long>(to_decimal(s).truncated()));
                    else
                        row[c] = Value(to_decimal(s));
                    break;
                case ColumnType::Date:
                    if (s.size() == 8)
                        if (auto d = DateTime::parse(s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2)))
                            row[c] = Value(*d);
                    break;
                case ColumnType::DateTime:
                    if (auto d = DateTime::parse(s)) row[c] = Value(*d);
                    break;
            }
        }
        rows.push_back(std::move(row));
        ++read;
    }
    return read;
}

}  // namespace tollmere
