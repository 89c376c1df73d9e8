// The host's four table files, from arbitrary bytes, through the download packer. A package
// that packs goes out as the send thread sends it (the header with SEQ 1, packet i with its
// own SEQ): every packet fits its frame, holds GBK characters only, and the stream holds FF 15
// only where a frame begins, so a terminal's decoder never starts again inside one; while the
// SEQ has not wrapped (254 packets) that decoder reads the stream as one message holding every
// byte. A package that does not pack holds no packet and says why.
// fuzz-options: -max_len=70000 (user and password lines as long as one frame)
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gateway/download/table_packager.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"
#include "gateway/text/gbk.h"

namespace {

// The input holds the category, dish, user and password files in this order, split at NUL
// bytes; a file the input does not reach is missing.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        char name[] = "/tmp/fuzz_downloads.XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return std::filesystem::path(name);
    }();
    return dir;
}

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = Folder();
    const std::filesystem::path files[] = {zentor::CategoryFile(dir), zentor::DishFile(dir), zentor::UserFile(dir),
                                           zentor::PasswordFile(dir)};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const auto& file : files) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (at > bytes.size()) continue;
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) end = bytes.size();
        std::ofstream(file, std::ios::binary) << bytes.substr(at, end - at);
        at = end + 1;
    }

    const zentor::DownloadPackage p = zentor::PackageTables(dir, zentor::DownloadSwitches{});
    if (!p.ok) {
        Check(p.packets.empty() && !p.why.empty() && !p.failed_file.empty());
        return 0;
    }
    const auto header = zentor::EncodeFrame(1, 1, p.Header());
    Check(header.has_value());
    std::string stream = *header, joined = p.Header();
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < p.packets.size(); ++i) {
        const std::string& packet = p.packets[i];
        Check(packet.size() >= 4 && zentor::ReplaceNonGbk(packet) == packet);
        const std::string code = packet.substr(0, 4);
        if (code == "CLB " || code == "YCL ") Check((packet.size() - 4) % 14 == 0);
        const auto frame = zentor::EncodeFrame(zentor::PacketSeq(i), i + 1 < p.packets.size() ? 1 : 0, packet);
        Check(frame.has_value());
        starts.push_back(stream.size());
        stream += *frame;
        joined += packet;
    }
    std::vector<size_t> heads;
    for (size_t at = stream.find("\xFF\x15"); at != std::string::npos; at = stream.find("\xFF\x15", at + 1))
        heads.push_back(at);
    Check(heads == starts);
    constexpr size_t kPacketsBeforeTheSeqWraps = 254;
    if (p.packets.size() > kPacketsBeforeTheSeqWraps) return 0;
    std::vector<std::string> messages;
    zentor::FrameDecoder decoder([&](const std::string& m) { messages.push_back(m); });
    decoder.Feed(stream.data(), stream.size());
    Check(messages.size() == 1 && messages[0] == joined);
    return 0;
}
