// dBase III files that any dBase reader opens, read and written whole through shapelib's DBF
// API over bytes in memory. A file is handed to shapelib only once its header, its field
// descriptors and its size agree, so no damaged or foreign file is taken for rows. Texts are
// GBK bytes (the file is marked code page 936), ended by a NUL byte as a reader of the field
// ends them, and cut at a whole character to the field's width; trailing blanks are the field's padding, so a text comes back without them but with any
// leading ones, and an empty field reads as "" (dBase has no NULL text). A field name is the
// column's name cut to dBase's ten characters; reading matches fields to columns by that name,
// ASCII case ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tollmere/base/datetime.h"
#include "tollmere/base/value.h"
#include "tollmere/datawindow/layout.h"

namespace tollmere {

// What a dBase file stores of `text` in the text column `column`, and so what it reads back.
std::string dbase_text(const Column& column, const std::string& text);

// Which files a read takes: any dBase file, its fields matched to the columns by name (a
// column with no field stays NULL); or, for a caller that writes the file back whole, only a
// file whose fields are the columns, each once, each holding its column's values as they are
// written back (of its kind, no wider than its field, a whole number without places), so the
// next save loses nothing of the file (anything else is foreign: -4).
enum class DbaseFields { ByName, Exactly };

// The bytes of a whole file of all rows, with `saved_on` as the header's date of last update,
// checked as every read checks a file; nothing with `error` set when the rows make no file.
std::optional<std::string> dbase_file_bytes(const std::vector<Column>& columns,
                                            const std::vector<std::vector<Value>>& rows, const DateTime& saved_on,
                                            std::string& error);

// Writes all rows, with `saved_on` as the header's date of last update, and puts the file in
// place of the old one only once it is whole and on disk (replace_file). false with `error`
// set on failure, and then the old file is as it was.
bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, const DateTime& saved_on, std::string& error);

// Appends the file's records (deleted ones left out) to `rows` as values of `columns`, the
// fields taken as `fields` says. The number of records read; -4 for a file that is not a
// dBase file whose parts agree, -5 when it is missing or cannot be read; then `problem` says
// why and `rows` is unchanged.
long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                std::vector<std::vector<Value>>& rows, std::string& problem,
                DbaseFields fields = DbaseFields::ByName);
// The same over a file's bytes already in memory (-4 or the count).
long read_dbase_bytes(std::string_view bytes, const std::vector<Column>& columns,
                      std::vector<std::vector<Value>>& rows, std::string& problem,
                      DbaseFields fields = DbaseFields::ByName);

}  // namespace tollmere
