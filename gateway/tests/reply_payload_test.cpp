/*
 * Tests BuildReplyPayload, which turns the host's JSON reply into the text sent to a terminal. The
 * LXM code, padded to four characters, leads the payload. The fields the code needs follow at
 * fixed widths, cut by whole GBK characters and padded with spaces. A missing or ill-typed field
 * gives ok false and a reason. A code other than DL, DC, XF or YECX gives ok true but no payload.
 */
#include <gtest/gtest.h>

#include "gateway/reply/reply_payload.h"

namespace zentor {
namespace {

// ok is the result's ok flag. payload is nullopt when nothing goes to the terminal.
struct ReplyCase {
    const char* name;
    const char* json;
    bool ok;
    std::optional<std::string> payload;
    const char* why = "";  // without a payload: what the stderr line says
};

TEST(ReplyPayload, Table) {
    // XF traced: "XF  " (4), MARK (1), XFJE (6), SYJE (6), LSXH (25), then Content uncut, so
    // "12.5" gets two spaces and "1234567" is cut to "123456". YECX carries Content at width 6, DL
    // carries MARK and Content, and DC carries Content alone. IP must be present even when empty.
    const ReplyCase cases[] = {
        {"purchase", R"({"LXM":"XF","IP":"x","MARK":"1","XFJE":"12.5","SYJE":"1234567","LSXH":"A1","Content":"OK"})",
         true, "XF  " "1" "12.5  " "123456" "A1" + std::string(23, ' ') + "OK"},
        {"balance", R"({"LXM":"YECX","IP":"x","Content":"88.5"})", true, "YECX88.5  "},
        {"balance cut", R"({"LXM":"YECX","IP":"x","Content":"1234567890"})", true, "YECX123456"},
        // A cut keeps whole characters: half of one becomes "?", so the width stays.
        {"purchase with a MARK of one character",
         R"({"LXM":"XF","IP":"x","MARK":"你","XFJE":"一二三四","SYJE":"x你好吗","LSXH":"","Content":"好"})", true, "XF  ?" "一二三" "x你好?" + std::string(25, ' ') + "好"},
        {"balance cut inside a character", R"({"LXM":"YECX","IP":"x","Content":"88888你"})", true, "YECX88888?"},
        // The trail byte of "你" (E3) could begin a character: only a walk from the start tells.
        {"balance whose character ends at the cut", R"({"LXM":"YECX","IP":"x","Content":"8888你好"})", true, "YECX8888你"},
        {"login", R"({"LXM":"DL  ","IP":"x","MARK":"0","Content":""})", true, "DL  0"},
        {"login with a number", R"({"LXM":"DL","IP":"x","MARK":1,"Content":"hi"})", true, "DL  1hi"},
        // Numbers go as the host wrote them, and are cut to their widths as texts are.
        {"purchase with numbers",
         R"({"LXM":"XF","IP":"x","MARK":1,"XFJE":12.30,"SYJE":5.00,"LSXH":1.5e2,"Content":1234567.50})", true,
         "XF  " "1" "12.30 " "5.00  " "1.5e2" + std::string(20, ' ') + "1234567.50"},
        {"balance cut as a text is", R"({"LXM":"YECX","IP":"x","Content":1234567})", true, "YECX123456"},
        {"a MARK that is true", R"({"LXM":"DL","IP":"x","MARK":true,"Content":"hi"})", false, std::nullopt,
         "\"MARK\"不是文本或数字"},
        {"a MARK that is false", R"({"LXM":"XF","IP":"x","MARK":false,"XFJE":1,"SYJE":1,"LSXH":1,"Content":""})",
         false, std::nullopt, "\"MARK\"不是文本或数字"},
        {"a Content that is null", R"({"LXM":"DC","IP":"x","Content":null})", false, std::nullopt,
         "\"Content\"不是文本或数字"},
        {"logout", R"({"LXM":"DC","IP":"","Content":"bye"})", true, "DC  bye"},
        {"other code: logged, not sent", R"({"LXM":"ZZTC","IP":"x"})", true, std::nullopt,
         "\"LXM\"为\"ZZTC\"，不是DL、DC、XF或YECX，这种请求没有应答"},
        {"a number as the code", R"({"LXM":12,"IP":"x","Content":"bye"})", true, std::nullopt,
         "\"LXM\"为\"12\"，不是DL、DC、XF或YECX，这种请求没有应答"},
        {"no IP", R"({"LXM":"DC","Content":"bye"})", false, std::nullopt, "缺少\"IP\""},
        {"missing key", R"({"LXM":"XF","IP":"x","MARK":"1"})", false, std::nullopt, "缺少\"XFJE\""},
        {"an object as the content", R"({"LXM":"DC","IP":"x","Content":{}})", false, std::nullopt,
         "\"Content\"不是文本或数字"},
        {"no LXM", R"({"IP":"x"})", false, std::nullopt, "缺少\"LXM\""},
    };
    for (const auto& c : cases) {
        auto j = HostJson::Parse(c.json);
        ASSERT_TRUE(j) << c.name;
        auto r = BuildReplyPayload(*j);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.payload, c.payload) << c.name;
        // The reason is compared only when no payload was built, which covers both the failures
        // and the codes that get no reply.
        if (!r.payload) {
            EXPECT_EQ(r.why, c.why) << c.name;
        }
    }
    auto purchase = BuildReplyPayload(*HostJson::Parse(cases[0].json));
    // 4 + 1 + 6 + 6 + 25 + 2 ("OK") gives the 44 bytes of the first case.
    EXPECT_EQ(purchase.payload->size(), 44u);
}

}  // namespace
}  // namespace zentor
