#include "tollmere/datawindow/dbf_in_memory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

namespace tollmere {
namespace {

constexpr std::string_view kExtension = ".dbf";

// shapelib 1.5's hooks carry no data of their own, and the one thing of ours that reaches
// FOpen is the name, which shapelib makes from the one given to DBFOpenLL or DBFCreateLL by
// putting ".dbf" in place of its extension. So that name is the address of the DbfBytes, and
// only names made here ever reach these hooks.
std::string name_of(const DbfBytes& file) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(&file)) + std::string(kExtension);
}

DbfBytes& bytes_of(SAFile handle) { return *reinterpret_cast<DbfBytes*>(handle); }

SAFile open_hook(const char* name, const char* access) {
    const std::string_view n(name);
    // Anything else is the code page file (.cpg) shapelib looks for beside a dBase file: there
    // is none.
    if (n.size() <= kExtension.size() || !n.ends_with(kExtension)) return nullptr;
    const char* digits_end = n.data() + n.size() - kExtension.size();
    std::uintptr_t address = 0;
    const auto [end, error] = std::from_chars(n.data(), digits_end, address);
    if (error != std::errc() || end != digits_end) return nullptr;
    DbfBytes& file = *reinterpret_cast<DbfBytes*>(address);
    const bool writes = std::strpbrk(access, "wa+") != nullptr;
    if (writes && !file.writable) return nullptr;
    // Making a file opens it "wb" once, to empty it, and then again for update.
    if (access[0] == 'w') file.bytes.clear();
    file.at = 0;
    return reinterpret_cast<SAFile>(&file);
}

SAOffset read_hook(void* to, SAOffset size, SAOffset count, SAFile handle) {
    DbfBytes& file = bytes_of(handle);
    if (size == 0) return 0;
    const std::size_t left = file.at < file.bytes.size() ? file.bytes.size() - file.at : 0;
    const SAOffset whole = std::min<SAOffset>(count, left / size);
    if (whole > 0) std::memcpy(to, file.bytes.data() + file.at, whole * size);
    file.at += whole * size;
    if (whole < count) file.failed = true;
    return whole;
}

SAOffset write_hook(void* from, SAOffset size, SAOffset count, SAFile handle) {
    DbfBytes& file = bytes_of(handle);
    SAOffset length = 0;
    if (!file.writable || __builtin_mul_overflow(size, count, &length) || length > SIZE_MAX - file.at) {
        file.failed = true;
        return 0;
    }
    // An exception must not cross shapelib's C frames.
    try {
        if (file.bytes.size() < file.at + length) file.bytes.resize(file.at + length, '\0');
    } catch (const std::exception&) {
        file.failed = true;
        return 0;
    }
    if (length > 0) std::memcpy(file.bytes.data() + file.at, from, length);
    file.at += length;
    return size == 0 ? 0 : count;
}

SAOffset seek_hook(SAFile handle, SAOffset offset, int whence) {
    DbfBytes& file = bytes_of(handle);
    const std::size_t from = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.bytes.size() : 0;
    // As with fseek, a place past the end is no fault until it is read.
    file.at = from + offset;
    return 0;
}

SAOffset tell_hook(SAFile handle) { return bytes_of(handle).at; }
int flush_hook(SAFile) { return 0; }
// The bytes belong to the caller and outlive the handle.
int close_hook(SAFile) { return 0; }
// shapelib removes a stale code page file when it makes a dBase file; beside bytes in memory
// there is none.
int remove_hook(const char*) { return 0; }
// Every fault shapelib describes here also shows in what it returns or in `failed`; the
// caller says why in words of its own.
void error_hook(const char*) {}

SAHooks memory_hooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);  // for its Atof
    hooks.FOpen = open_hook;
    hooks.FRead = read_hook;
    hooks.FWrite = write_hook;
    hooks.FSeek = seek_hook;
    hooks.FTell = tell_hook;
    hooks.FFlush = flush_hook;
    hooks.FClose = close_hook;
    hooks.Remove = remove_hook;
    hooks.Error = error_hook;
    return hooks;
}

}  // namespace

DbfHandle open_dbf(DbfBytes& file) {
    file.writable = false;
    SAHooks hooks = memory_hooks();  // shapelib keeps a copy
    return DbfHandle(DBFOpenLL(name_of(file).c_str(), "rb", &hooks));
}

DbfHandle create_dbf(DbfBytes& file, const char* code_page) {
    file.writable = true;
    file.failed = false;
    SAHooks hooks = memory_hooks();
    return DbfHandle(DBFCreateLL(name_of(file).c_str(), code_page, &hooks));
}

}  // namespace tollmere
