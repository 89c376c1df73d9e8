// Global atoms, which the library uses as a single-instance marker, kept as marker files in the
// user's runtime folder ($XDG_RUNTIME_DIR/tollmere, else /tmp/tollmere-<uid>). A process that
// adds an atom holds a lock on its marker for as long as it lives, so a marker whose holder
// crashed counts as absent and is cleared by the next look-up: a dead instance can never block
// a new one. Atoms are numbered from 0xC000 as the original numbers string atoms, so they come
// back as negative 16-bit values; 0 means no atom.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace tollmere {

class AtomTable {
public:
    explicit AtomTable(std::filesystem::path folder);
    ~AtomTable();
    AtomTable(const AtomTable&) = delete;
    AtomTable& operator=(const AtomTable&) = delete;

    // The user's runtime folder for markers (created 0700 on first use).
    static std::filesystem::path default_folder();
    const std::filesystem::path& folder() const { return folder_; }

    // Adds the atom (or counts one more use of it) and returns its number; 0 on failure.
    std::int16_t GlobalAddAtomA(const char* name);
    // The atom's number while some live process holds it, else 0.
    std::int16_t GlobalFindAtomA(const char* name);
    // Drops one use; the marker goes with the last. 0 on success, the atom itself on failure.
    std::int16_t GlobalDeleteAtom(std::int16_t atom);

private:
    std::filesystem::path marker(const std::string& name) const;
    bool ensure_folder() const;
    std::filesystem::path folder_;
    struct Held {
        std::string name;
        int fd;
        int uses;
    };
    std::map<std::int16_t, Held> held_;  // atoms this process added
};

// The number an atom of that name has: 0xC000 and up, from a hash of its bytes.
std::int16_t atom_number(const std::string& name);

}  // namespace tollmere
