/*
 * Hands out numeric handles for open device ports. CreateFileA opens a DevicePort and files it in
 * open_ under a fresh handle, and WriteFile and CloseHandle look that handle up. Closing erases
 * the entry, which destroys the port and closes the device. Each act is recorded in the tap when
 * one is present.
 */
#include "tollmere/system/port_handles.h"

#include "tollmere/base/text.h"

namespace tollmere {

PortHandles::PortHandles(DeviceMap map, int write_timeout_ms, EventTap* tap)
    : map_(std::move(map)), write_timeout_ms_(write_timeout_ms), tap_(tap) {}

Handle PortHandles::CreateFileA(const char* name, std::uint32_t access, std::uint32_t /*share_mode*/,
                                const void* /*security*/, std::uint32_t /*creation*/,
                                std::uint32_t /*flags*/, Handle /*template_file*/) {
    if (name == nullptr) {
        SetLastError(kErrorInvalidName);
        return kInvalidHandle;
    }
    // Of the arguments, only the name and the read bit of access are used; a failed open keeps the
    // last error that DevicePort::open set.
    auto port = DevicePort::open(map_, name, (access & kGenericRead) != 0, write_timeout_ms_);
    if (!port) {
        tap_record(tap_, std::string("open ") + name + " failed");
        return kInvalidHandle;
    }
    const Handle handle = next_;
    next_ += 4;
    // The name is kept upper-cased for later write and close lines, while the open line shows it
    // as given.
    open_.emplace(handle, OpenPort{std::move(port), upper(name)});
    tap_record(tap_, std::string("open ") + name);
    SetLastError(kErrorSuccess);
    return handle;
}

bool PortHandles::WriteFile(Handle handle, const void* buffer, std::uint32_t count,
                            std::uint32_t* written, void* /*overlapped*/) {
    // Zeroed first so every failing path reports nothing written.
    if (written != nullptr) *written = 0;
    DevicePort* p = port(handle);
    if (p == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // A null buffer is accepted with a count of zero, which records an empty write.
    if (buffer == nullptr && count > 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (tap_ != nullptr)
        tap_->record("write " + port_name(handle) + ": " +
                     hex_bytes(count == 0 ? std::string()
                                              : std::string(static_cast<const char*>(buffer), count)));
    std::size_t done = 0;
    const bool ok = p->write(buffer, count, done);
    if (written != nullptr) *written = static_cast<std::uint32_t>(done);
    return ok;
}

bool PortHandles::CloseHandle(Handle handle) {
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    tap_record(tap_, "close " + it->second.name);
    open_.erase(it);
    return true;
}

DevicePort* PortHandles::port(Handle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.port.get();
}

std::string PortHandles::port_name(Handle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? std::string() : it->second.name;
}

}  // namespace tollmere
