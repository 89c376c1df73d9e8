// The kernel's file entries as the library calls them on ports: CreateFileA hands out a
// handle for a mapped port name, WriteFile writes through it, CloseHandle releases it. Only
// handles this table gave out are ever touched: a stale or made-up number fails with
// kErrorInvalidHandle and cannot reach some other file of the process. Each live handle knows
// the port name it was opened under, so a caller can tell whether a handle it keeps still
// holds a given port.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tollmere/system/device_map.h"
#include "tollmere/system/device_port.h"
#include "tollmere/system/event_tap.h"
#include "tollmere/system/win32.h"

namespace tollmere {

class PortHandles {
public:
    // With a tap, every open, write and close is recorded in it.
    explicit PortHandles(DeviceMap map, int write_timeout_ms = DevicePort::kDefaultWriteTimeoutMs,
                         EventTap* tap = nullptr);

    // Opens the port `name` (exclusive whatever the share mode, since ports are never shared)
    // for the access asked (kGenericRead and/or kGenericWrite). The creation disposition,
    // attributes and template mean nothing for a device and are not looked at. Returns
    // kInvalidHandle and sets the last error on failure.
    Handle CreateFileA(const char* name, std::uint32_t access, std::uint32_t share_mode,
                       const void* security, std::uint32_t creation, std::uint32_t flags,
                       Handle template_file);
    // Writes `count` bytes synchronously (the overlapped record is not used). True when all
    // went out; `written` (when given) holds how many did.
    bool WriteFile(Handle handle, const void* buffer, std::uint32_t count,
                   std::uint32_t* written, void* overlapped);
    bool CloseHandle(Handle handle);

    // The open port behind a handle, or null; for the communications entries.
    DevicePort* port(Handle handle) const;
    // The port name a live handle was opened under, upper-cased ("COM1"); "" for a handle that
    // is not open (never opened, closed, or made up).
    std::string port_name(Handle handle) const;
    const DeviceMap& devices() const { return map_; }

private:
    DeviceMap map_;
    int write_timeout_ms_;
    EventTap* tap_;
    struct OpenPort {
        std::unique_ptr<DevicePort> port;
        std::string name;
    };
    std::map<Handle, OpenPort> open_;
    Handle next_ = 0x100;
};

}  // namespace tollmere
