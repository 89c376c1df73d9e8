// A file's new content put in place as one step: written whole to a temporary file in the real
// file's folder (a symbolic link is followed to it), checked, flushed to disk and renamed over
// it with the old file's mode, owner and group. Whatever fails leaves the old file as it was.
// Where the folder takes no new file, the content can instead be written over the file itself,
// the old bytes written back when that fails.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tollmere {

// The file a name finally stands for: symbolic links followed, a relative one from its own
// folder. The name itself when it is no link (or a chain of links too long to follow).
std::filesystem::path link_target(const std::filesystem::path& file);

// Puts `bytes` in place of `file`, which is made when missing. false with `error` saying why:
// a file that grants no write to this process, or to nobody at all (which the superuser
// respects too: a file without a write bit is one its owner meant to be left alone), something
// not a regular file, a write that fell short, a flush the disk refused, or a failed rename.
bool replace_file(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Writes `bytes` over `file` itself (a symbolic link followed), for a file whose folder takes no
// temporary: every write checked, the size checked and the file flushed to disk; whatever
// fails, the old bytes are written back and flushed. false with `error` saying why, refused as
// replace_file refuses. Mode, owner and group stay as they are. A crash in the middle can
// leave the file part new, which the rename of replace_file never does.
bool rewrite_in_place(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Removes the temporaries that replace_file left beside `file` in processes no longer running
// (a save killed before its rename). For a caller that serialises its replacements of `file`.
void remove_stale_temporaries(const std::filesystem::path& file);

}  // namespace tollmere
