/*
 * Creates one directory through mkdir, turning the path into its native form first and mapping the
 * errno of a refusal onto the library's last-error codes. A null or empty path fails before any
 * system call, and mkdir's 0777 is narrowed by the process umask.
 */
#include "tollmere/system/directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "tollmere/base/file_path.h"
#include "tollmere/system/win32.h"

namespace tollmere {

bool CreateDirectoryA(const char* path, const void* /*security*/) {
    if (path == nullptr || *path == '\0') {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    // "\" separates folders here as in every other file name of the library.
    if (mkdir(native_path(path).c_str(), 0777) == 0) return true;
    switch (errno) {
        case EEXIST: SetLastError(kErrorAlreadyExists); break;
        case ENOENT:
        case ENOTDIR: SetLastError(kErrorPathNotFound); break;
        case EACCES:
        case EPERM:
        case EROFS: SetLastError(kErrorAccessDenied); break;
        default: SetLastError(kErrorGenFailure); break;
    }
    return false;
}

}  // namespace tollmere
