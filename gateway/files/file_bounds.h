// The most the gateway reads of each host file: what the answer built from it can carry.
// A larger file is refused as one that cannot be read, so no host file can make a thread
// read for long or hold much memory. The table files keep their own bounds beside their rows.
#pragma once

#include <cstddef>

#include "gateway/frame/frame_codec.h"

namespace zentor {

// R<n>.txt and DX.txt: their answer is one frame.
constexpr size_t kMaxReplyFileBytes = kMaxPayload;
// CONN.txt and Key_CONN.txt: one address or two log settings; a frame's worth is plenty.
constexpr size_t kMaxNoticeFileBytes = kMaxPayload;
// The key sent is the first 16 bytes of Key.txt's lines.
constexpr size_t kKeyBytes = 16;
// Key.txt: the key is its first 16 bytes; room for line breaks between them and then some.
constexpr size_t kMaxKeyFileBytes = 4096;
// The gateway's own registry file.
constexpr size_t kMaxRegistryFileBytes = 1 << 20;

}  // namespace zentor
