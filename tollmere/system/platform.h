// Everything the binding object reaches outside the library: the kernel's entries (ports,
// settings block, atoms, clock) and the outside libraries. An outside library that is null
// here is one this machine does not have: every call into it fails as an unbindable library
// does, while the rest keeps working.
#pragma once

#include <filesystem>
#include <memory>

#include "tollmere/system/atom_table.h"
#include "tollmere/system/command_runner.h"
#include "tollmere/system/device_map.h"
#include "tollmere/system/event_tap.h"
#include "tollmere/system/hs_display.h"
#include "tollmere/system/local_clock.h"
#include "tollmere/system/motherboard_drawer.h"
#include "tollmere/system/pinyin.h"
#include "tollmere/system/port_handles.h"
#include "tollmere/system/port_turn.h"
#include "tollmere/system/pulse_drawer.h"
#include "tollmere/system/serial_helper.h"
#include "tollmere/system/vfd_display.h"
#include "tollmere/system/webprime_lcd.h"

namespace tollmere {

struct PlatformOptions {
    DeviceMap devices;
    std::filesystem::path atom_folder = AtomTable::default_folder();
    ClockSetter clock_setter = set_system_clock;
    int write_timeout_ms = DevicePort::kDefaultWriteTimeoutMs;
    // When given, the ports, the serial helper, the display libraries and the command runner
    // record what they do in it (tests, the demo).
    std::shared_ptr<EventTap> tap;
};

struct Platform {
    explicit Platform(PlatformOptions options);
    // Devices from $TOLLMERE_DEVICES, markers in the user's runtime folder, the real clock.
    static std::unique_ptr<Platform> from_environment();

    std::shared_ptr<EventTap> tap;  // may be null
    PortHandles ports;
    // The receipt printer's port, kept from a receipt's header to its footer (and for a slip).
    PortTurn receipt_port;
    AtomTable atoms;
    LocalClock clock;

    std::unique_ptr<CommandRunner> runwait;
    std::unique_ptr<SerialHelper> api_com;
    std::unique_ptr<MotherboardDrawer> adrawerdll;
    std::unique_ptr<PulseDrawer> qxdll;
    std::unique_ptr<HsDisplay> hsdisplay;
    std::unique_ptr<VfdDisplay> vfd;
    std::unique_ptr<WebPrimeLcd> webprime;
    std::unique_ptr<PinyinLibrary> getpy;

    // The map the ports and libraries above were given: start-up checks this reading of the
    // file, not a second one that could differ from it.
    DeviceMap devices;
};

}  // namespace tollmere
