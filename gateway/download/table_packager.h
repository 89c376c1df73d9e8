// Packs the host's menu tables (TXT/ text files of fixed-width records) into download
// packets: a four-byte table code followed by up to ten records. Each table file is read once,
// before anything is packed, and every table drawn from it comes from that read; the result
// carries everything the send thread needs, so a later download can never change an earlier one.
// Every packet of a finished package fits one frame whose header, at the packet's sequence
// number, holds no FF 15, and holds only GBK characters (any other byte of a record is '?',
// widths kept): nothing of a download is sent unless all of it can be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zentor {

struct DownloadSwitches {
    bool categories = true;  // cb_CPLB
    bool dishes = true;      // cb_CP
    bool users = true;       // cb_KHXX
    bool passwords = true;   // cb_GLYMM
};

struct DownloadPackage {
    bool ok = false;
    std::optional<std::string> error;  // the status text of a failed packaging (GBK), if any
    std::string failed_file;           // a failed packaging: the table file (GBK name) ...
    std::string why;                   // ... and why, for a person (GBK)
    std::vector<std::string> codes;    // tables queued, in order
    std::vector<std::string> packets;  // one payload per packet, in order

    std::string Header() const;  // "QBKS" + the queued codes
};

// The SEQ of packet `index` (from 0); the header frame goes with SEQ 1.
inline uint8_t PacketSeq(size_t index) { return static_cast<uint8_t>((index + 2) % 256); }

DownloadPackage PackageTables(const std::filesystem::path& txt_dir, const DownloadSwitches& sw);

// File names of the tables in TXT/ (UTF-8 on Linux).
std::filesystem::path CategoryFile(const std::filesystem::path& txt_dir);
std::filesystem::path DishFile(const std::filesystem::path& txt_dir);
std::filesystem::path UserFile(const std::filesystem::path& txt_dir);
std::filesystem::path PasswordFile(const std::filesystem::path& txt_dir);

}  // namespace zentor
