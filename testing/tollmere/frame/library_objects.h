// The library's objects of a test context (gvar, gfunc, gefunc) on a platform of mapped ports:
// the ports named map where the test says, every other COM and LPT port is switched off so no
// test can reach a real device of the machine, and the INI file lives in the test's folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/system/event_tap.h"
#include "tollmere/system/platform.h"

namespace frame_test {

// The platform the objects run on; the context keeps it.
inline std::shared_ptr<tollmere::Platform> create_library_objects(tollmere::Globals& g,
                                                                  const testing_support::TempDir& dir,
                                                                  std::map<std::string, std::string> ports,
                                                                  std::shared_ptr<tollmere::EventTap> tap = {}) {
    for (int n = 1; n <= 8; ++n) ports.try_emplace("COM" + std::to_string(n), "");
    for (int n = 1; n <= 4; ++n) ports.try_emplace("LPT" + std::to_string(n), "");
    tollmere::PlatformOptions options;
    options.devices = tollmere::DeviceMap::from_file(testing_support::write_device_map(dir, ports));
    options.atom_folder = dir / "atoms";
    options.tap = std::move(tap);
    auto platform = std::make_shared<tollmere::Platform>(std::move(options));
    g.create_gvar();
    g.create_gfunc();
    g.gefunc = std::make_unique<tollmere::nvo_external_func>(g, platform);
    g.gvar->initfile = (dir / "Ormbelv4.ini").string();
    return platform;
}

}  // namespace frame_test
