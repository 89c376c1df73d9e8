// The application object "tollmere": what runs when the library is started as its own
// application. Its create event makes the globals context; open runs the start-up (registry
// profile, connection, settings load, then the window); close disconnects and destroys the
// objects start-up made. The window belongs to a later layer, so the caller hands it in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tollmere/base/ini_file.h"
#include "tollmere/base/registry.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/site_files.h"
#include "tollmere/runtime/runtime.h"

namespace tollmere {

// Set to 1, the library runs as inside the development environment: application handle 0,
// so no override library is put on the search list and there is no wait before connecting.
inline constexpr const char* kDevelopmentEnvironmentVariable = "TOLLMERE_DEVELOPMENT";

// The connection parameters of sqlca, with the computer name as the host. Quotes and control
// bytes are dropped from the name, so that it cannot end its quoted value early.
std::string connection_parameters(const std::string& computer_name);

class Application {
public:
    // Opens the application's window; returns when the window has closed.
    using OpenWindow = std::function<void(Globals&)>;

    // The create event: the application's name and the standard globals.
    Application(Runtime& runtime, Registry registry, OpenWindow open_window);
    // The destroy event.
    ~Application();

    const std::string& name() const { return name_; }
    Globals& globals() { return *globals_; }

    // The open event: start-up, then the window. false when a named start-up file (registry,
    // device map, settings) could not be read or the connection failed, and the application
    // halted without loading settings or opening the window.
    bool open(const std::string& commandline);
    // The close event: disconnects sqlca and destroys gefunc, gfunc and gvar, passing over any
    // that a host already destroyed.
    void close();

private:
    // The steps of open, each stopping start-up with its message when it cannot go on.
    // The globals gvar, gfunc and gefunc, with the paths and the command-line parameter.
    void make_globals();
    // Run as a built application, the registry's override library goes first on the search list.
    void put_override_library_first(const IniFile& registry);
    // The device map, the settings file and the registry file, each named and usable; the
    // registry's contents, or nothing after the message that names the file. `site` gets the
    // settings file as read.
    std::optional<IniFile> usable_site_files(SiteFiles& site);
    // sqlca from the registry's profile, connected.
    bool connect(const IniFile& registry);

    std::string name_;
    Runtime& runtime_;
    Registry registry_;
    OpenWindow open_window_;
    std::unique_ptr<Globals> globals_;
};

}  // namespace tollmere
