// dBase III files through shapelib's DBF API, readable by any dBase reader. Texts are stored
// as their GBK bytes (the file is marked code page 936); a field name is the column's name
// cut to dBase's ten characters. Reading matches fields to columns by that name.
#pragma once

#include <string>
#include <vector>

#include "tollmere/runtime/layout.h"
#include "tollmere/runtime/value.h"

namespace tollmere {

// Writes all rows, replacing the file. false with `error` set on failure.
bool write_dbase(const std::string& gbk_path, const std::vector<Column>& columns,
                 const std::vector<std::vector<Value>>& rows, std::string& error);
// Appends the file's records to `rows` as values of `columns` (a column with no field stays
// NULL). The number of records read, or -5 when the file cannot be opened.
long read_dbase(const std::string& gbk_path, const std::vector<Column>& columns, std::vector<std::vector<Value>>& rows);

}  // namespace tollmere
