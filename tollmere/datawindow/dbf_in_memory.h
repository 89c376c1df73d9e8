// shapelib's DBF API over bytes in memory: a dBase file opened from bytes the caller has
// already checked, or made into a buffer the caller then puts on disk itself. shapelib tells of
// a failed read or write only in text; here every such fault marks the bytes failed instead,
// and the text goes nowhere.
#pragma once

#include <shapefil.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tollmere {

struct DbfBytes {
    std::string bytes;
    bool writable = false;
    // A read past the end, a write to bytes opened for reading, or memory refused: what
    // shapelib asked for did not happen, so nothing it made of it may be trusted.
    bool failed = false;
    std::size_t at = 0;  // where shapelib reads or writes next
};

struct DbfCloser {
    void operator()(DBFInfo* dbf) const {
        if (dbf) DBFClose(dbf);
    }
};
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;

// shapelib's reading of `file.bytes`, which it believes without question: only for bytes whose
// header has been checked. Null when it refuses them. `file` outlives the handle.
DbfHandle open_dbf(DbfBytes& file);
// A new, empty dBase file written into `file` (made writable and emptied); its bytes are whole
// once the handle is closed. `code_page` as DBFCreateEx takes it.
DbfHandle create_dbf(DbfBytes& file, const char* code_page);

}  // namespace tollmere
