/*
 * Builds the terminal payload for a host reply. The reply's LXM, padded or cut to four bytes,
 * picks one layout from the table. That layout's keys are read in order and appended after the
 * code, each padded or cut to its width, or taken as is when the width is 0. A missing field ends
 * with ok false and the reason left by Get.
 */
#include "gateway/reply/reply_payload.h"

#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// One part of a reply payload: a key and the width it is padded or cut to (0 = unchanged).
struct Part {
    const char* key;
    size_t width;
};

struct ReplyLayout {
    const char* code;
    Part parts[5];
    int count;
};

const ReplyLayout kLayouts[] = {
    {"DL  ", {{"MARK", 0}, {"Content", 0}}, 2},
    {"DC  ", {{"Content", 0}}, 1},
    {"XF  ", {{"MARK", 1}, {"XFJE", 6}, {"SYJE", 6}, {"LSXH", 25}, {"Content", 0}}, 5},
    {"YECX", {{"Content", 6}}, 1},
};

}  // namespace

ReplyResult BuildReplyPayload(const HostJson& reply) {
    ReplyResult r;
    auto lxm = reply.Get("LXM", &r.why);
    // IP is only checked for presence; its value goes into no payload.
    if (!lxm || !reply.Get("IP", &r.why)) return r;
    const std::string code = PadOrCut(*lxm, 4);
    r.ok = true;
    for (const auto& layout : kLayouts) {
        if (code != layout.code) continue;
        std::string payload = code;
        for (int i = 0; i < layout.count; ++i) {
            auto v = reply.Get(layout.parts[i].key, &r.why);
            if (!v) {
                r.ok = false;
                return r;
            }
            payload += layout.parts[i].width ? PadOrCutWhole(*v, layout.parts[i].width) : *v;
        }
        r.payload = payload;
        return r;
    }
    // A code with no layout keeps ok true but has no payload, so nothing is sent and the caller
    // still has the reason.
    r.why = "\"LXM\"为\"" + *lxm + "\"，不是DL、DC、XF或YECX，这种请求没有应答";
    return r;
}

}  // namespace zentor
