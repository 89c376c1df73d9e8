// dBase III files through shapelib's DBF API, readable by any dBase reader. Texts are stored
// as their GBK bytes (the file is marked code page 936), without blanks at either end, and an
// empty text reads back as "" (dBase has no NULL text); a field name is the column's name cut
// to dBase's ten characters, and reading matches fields to columns by that name. The file name
// ends in ".dbf" (shapelib opens by that extension).
#pragma once

#include <string>
#include <vector>

#include "tollmere/runtime/layout.h"
#include "tollmere/runtime/value.h"

namespace tollmere {

// Writes all rows, replacing the file only once the new one is complete. false with `error`
// set on failure, and then the old file is untouched.
bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, std::string& error);
// Appends the file's records to `rows` as values of `columns` (a column with no field stays
// NULL). The number of records read, or -5 when the file is missing or cannot be opened.
long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns, std::vector<std::vector<Value>>& rows);

}  // namespace tollmere
