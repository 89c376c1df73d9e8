/*
 * Builds every outside part from one PlatformOptions, sharing its tap pointer with each part that
 * records.
 */
#include "tollmere/system/platform.h"

namespace tollmere {

// Members start in declaration order, and devices is declared last, so every earlier part copies
// options.devices before it is moved out; receipt_port starts default-constructed.
Platform::Platform(PlatformOptions options)
    : tap(options.tap),
      ports(options.devices, options.write_timeout_ms, tap.get()),
      atoms(options.atom_folder),
      clock(std::move(options.clock_setter)),
      runwait(std::make_unique<CommandRunner>(options.devices, tap.get())),
      api_com(std::make_unique<SerialHelper>(options.devices, options.write_timeout_ms, tap.get())),
      adrawerdll(std::make_unique<MotherboardDrawer>(options.devices)),
      qxdll(std::make_unique<PulseDrawer>(options.devices)),
      hsdisplay(std::make_unique<HsDisplay>(options.devices, tap.get())),
      vfd(std::make_unique<VfdDisplay>(options.devices, tap.get())),
      webprime(std::make_unique<WebPrimeLcd>(options.devices, tap.get())),
      getpy(std::make_unique<PinyinLibrary>()),
      devices(std::move(options.devices)) {}

std::unique_ptr<Platform> Platform::from_environment() {
    // Only the devices come from the environment; the rest keeps PlatformOptions' defaults.
    PlatformOptions options;
    options.devices = DeviceMap::from_environment();
    return std::make_unique<Platform>(std::move(options));
}

}  // namespace tollmere
