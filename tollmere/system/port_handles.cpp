#include "tollmere/system/port_handles.h"

namespace tollmere {

PortHandles::PortHandles(DeviceMap map, int write_timeout_ms)
    : map_(std::move(map)), write_timeout_ms_(write_timeout_ms) {}

Handle PortHandles::CreateFileA(const char* name, std::uint32_t access, std::uint32_t /*share_mode*/,
                                const void* /*security*/, std::uint32_t /*creation*/,
                                std::uint32_t /*flags*/, Handle /*template_file*/) {
    if (name == nullptr) {
        SetLastError(kErrorInvalidName);
        return kInvalidHandle;
    }
    auto port = DevicePort::open(map_, name, (access & kGenericRead) != 0, write_timeout_ms_);
    if (!port) return kInvalidHandle;
    const Handle handle = next_;
    next_ += 4;
    open_.emplace(handle, std::move(port));
    SetLastError(kErrorSuccess);
    return handle;
}

bool PortHandles::WriteFile(Handle handle, const void* buffer, std::uint32_t count,
                            std::uint32_t* written, void* /*overlapped*/) {
    if (written != nullptr) *written = 0;
    DevicePort* p = port(handle);
    if (p == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (buffer == nullptr && count > 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::size_t done = 0;
    const bool ok = p->write(buffer, count, done);
    if (written != nullptr) *written = static_cast<std::uint32_t>(done);
    return ok;
}

bool PortHandles::CloseHandle(Handle handle) {
    if (open_.erase(handle) == 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

DevicePort* PortHandles::port(Handle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.get();
}

}  // namespace tollmere
