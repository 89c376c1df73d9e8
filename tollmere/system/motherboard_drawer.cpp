/*
 * Each call checks the type, looks up the MBDRAWER device, opens it write-only for one three-byte
 * command and closes it on return; a failed open or write is dropped silently.
 */
#include "tollmere/system/motherboard_drawer.h"

#include "tollmere/system/device_port.h"

namespace tollmere {

MotherboardDrawer::MotherboardDrawer(DeviceMap map) : map_(std::move(map)) {}

void MotherboardDrawer::initmbdrawer(std::int16_t itype) { send('I', itype); }

void MotherboardDrawer::openmbdrawer(std::int16_t itype) { send('O', itype); }

void MotherboardDrawer::send(char command, std::int16_t itype) {
    if (itype < 1 || itype > 4) return;
    const auto device = map_.library_device("MBDRAWER");
    if (!device) return;
    auto port = DevicePort::open_path(*device, false);
    if (!port) return;
    port->write(std::string{'\x1b', command, static_cast<char>(itype)});
}

}  // namespace tollmere
