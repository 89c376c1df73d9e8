// Creating one directory, as the kernel's CreateDirectoryA does: only the last part of the path
// is made (a missing parent fails with kErrorPathNotFound, an existing one with
// kErrorAlreadyExists). The path is GBK, as every text inside, with "\" or "/" between folders;
// the file system sees UTF-8.
// The security attributes are not looked at: the directory gets the process's usual rights.
#pragma once

namespace tollmere {

bool CreateDirectoryA(const char* path, const void* security);

}  // namespace tollmere
