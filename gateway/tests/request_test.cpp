/*
 * Tests how a terminal's text becomes work for the gateway. DispatchMessage picks one
 * MessageHandler call per text: a time query, a link check, an echo or a forwarded request with
 * its numeric code. RequestCodeOf maps four-character codes to those numbers, and TimeBytes gives
 * the answer to a time query. BuildRequestFile slices a request's fixed-width payload into JSON
 * lines for the host.
 */
#include <gtest/gtest.h>

#include "gateway/files/host_json.h"
#include "gateway/request/dispatch.h"
#include "gateway/request/request_codes.h"
#include "gateway/request/request_file.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

using Lines = std::vector<std::string>;

// Each handler call is recorded as one string, so a case checks both which calls were made and
// with what text.
struct Recorder : MessageHandler {
    std::vector<std::string> calls;
    void AnswerTime() override { calls.push_back("time"); }
    void AnswerLink() override { calls.push_back("link"); }
    void AnswerTest(const std::string& t) override { calls.push_back("test:" + t); }
    void ForwardRequest(int code, const std::string& t) override {
        calls.push_back("req" + std::to_string(code) + ":" + t);
    }
};

TEST(Dispatch, FirstMatchWins) {
    // Matching is exact and case-sensitive. SJCX and LINK must be the whole text, while TEST only
    // needs to start it and is echoed whole. A request needs a known four-character code, so "DC
    // 0002" goes on as code 11 with its full text, and "DL", "dc  0002" and "SJCX1" go nowhere.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"SJCX", {"time"}},
        {"SJCX1", {}},  // no time query and no request code
        {"LINK", {"link"}},
        {"TEST123", {"test:TEST123"}},
        {"TES", {}},
        {"XZWC", {}},
        {"XZSB", {}},
        {"", {}},
        {"DC  0002", {"req11:DC  0002"}},
        {"DL", {}},
        {"ZZTC", {"req16:ZZTC"}},
        {"dc  0002", {}},
    };
    for (const auto& [text, expected] : cases) {
        Recorder r;
        DispatchMessage(text, r);
        EXPECT_EQ(r.calls, expected) << text;
    }
}

TEST(Dispatch, TimeBytes) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 4;
    t.tm_mday = 17;
    t.tm_hour = 9;
    t.tm_min = 30;
    // tm_year 124 and tm_mon 4 give the two-digit year 24 and the month 5, followed by day, hour,
    // minute and second.
    auto b = TimeBytes(t);
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{24, 5, 17, 9, 30, 0}));
}

TEST(RequestCodes, Numbers) {
    EXPECT_EQ(RequestCodeOf("DL  "), 10);
    EXPECT_EQ(RequestCodeOf("YECX"), 13);
    EXPECT_EQ(RequestCodeOf("ZZTC"), 16);
    // The code must include its padding: "DL" alone is not "DL  " and gives -1.
    EXPECT_EQ(RequestCodeOf("DL"), -1);
}

// The 32-character card field; the built files show it trimmed on both sides to "123".
const std::string kCard = " 123" + std::string(28, ' ');

struct FileCase {
    const char* name;
    int code;
    std::string payload;
    Lines lines;
};

TEST(RequestFile, Builders) {
    const std::string item1 = "000001ABCDEFGHIJKLMNOP", item2 = "000002QRSTUVWXYZ012345";
    // Layouts traced from these cases: login is code, SNNum 10, USER 4, then PW for the rest.
    // Logout is code then USER. Balance is code, Trade 1, card 32, CardPW 10. Purchase adds Time 8
    // and items of 22, each CPNum 6 and CPID 16. Other codes give only LXM and IP. Quotes,
    // backslashes and control bytes are escaped.
    const FileCase cases[] = {
        {"login", kReqLogin, "DL  12345678900002pass1234",
         {"{\"LXM\":\"DL  \",", "\"IP\":\"127.0.0.5\",", "\"SNNum\":\"1234567890\",", "\"USER\":\"0002\",",
          "\"PW\":\"pass1234\"}"}},
        {"logout", kReqLogout, "DC  0002", {"{\"LXM\":\"DC  \",\"IP\":\"127.0.0.5\",\"USER\":\"0002\"}"}},
        {"balance", kReqBalance, "YECX1" + kCard + "pw34567890",
         {"{\"LXM\":\"YECX\",", "\"IP\":\"127.0.0.5\",", "\"Trade\":\"1\",", "\"CardNum\":\"123\",",
          "\"CardPW\":\"pw34567890\"}"}},
        {"purchase without items", kReqPurchase, "XF  1" + kCard + "pw3456789000:00:01",
         {"{\"LXM\":\"XF  \",", "\"IP\":\"127.0.0.5\",", "\"Trade\":\"1\",", "\"CardNum\":\"123\",",
          "\"CardPW\":\"pw34567890\",", "\"Time\":\"00:00:01\",", "\"Menu\":[", "]}"}},
        {"purchase with two items", kReqPurchase, "XF  1" + kCard + "pw3456789000:00:01" + item1 + item2,
         {"{\"LXM\":\"XF  \",", "\"IP\":\"127.0.0.5\",", "\"Trade\":\"1\",", "\"CardNum\":\"123\",",
          "\"CardPW\":\"pw34567890\",", "\"Time\":\"00:00:01\",", "\"Menu\":[", "{\"CPNum\":\"000001\",",
          "\"CPID\":\"ABCDEFGHIJKLMNOP\"},", "{\"CPNum\":\"000002\",", "\"CPID\":\"QRSTUVWXYZ012345\"}", "]}"}},
        {"purchase with a short last item", kReqPurchase, "XF  1" + kCard + "pw3456789000:00:01" + item1 + "0003X",
         {"{\"LXM\":\"XF  \",", "\"IP\":\"127.0.0.5\",", "\"Trade\":\"1\",", "\"CardNum\":\"123\",",
          "\"CardPW\":\"pw34567890\",", "\"Time\":\"00:00:01\",", "\"Menu\":[", "{\"CPNum\":\"000001\",",
          "\"CPID\":\"ABCDEFGHIJKLMNOP\"},", "{\"CPNum\":\"0003X\",", "\"CPID\":\"\"}", "]}"}},
        // A short payload gives shorter fields, never bytes from beyond it.
        {"short login", kReqLogin, "DL  1234",
         {"{\"LXM\":\"DL  \",", "\"IP\":\"127.0.0.5\",", "\"SNNum\":\"1234\",", "\"USER\":\"\",", "\"PW\":\"\"}"}},
        {"short logout", kReqLogout, "DC  0", {"{\"LXM\":\"DC  \",\"IP\":\"127.0.0.5\",\"USER\":\"0\"}"}},
        {"further code", kReqCPTC, "CPTC whatever", {"{\"LXM\":\"CPTC\",\"IP\":\"127.0.0.5\"}"}},
        {"escapes", kReqLogout, "DC  \"\\\x01x", {"{\"LXM\":\"DC  \",\"IP\":\"127.0.0.5\",\"USER\":\"\\\"\\\\\\u0001x\"}"}},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildRequestFile(c.code, c.payload, "127.0.0.5"), c.lines) << c.name;
}

TEST(RequestFile, FourItemsGiveEightItemLinesLastWithoutComma) {
    std::string p = "XF  1" + kCard + "pw3456789000:00:01";
    // "00000" plus one digit gives the six-character CPNum, 000000 to 000003.
    for (int i = 0; i < 4; ++i) p += "00000" + std::to_string(i) + "ABCDEFGHIJKLMNOP";
    auto lines = BuildRequestFile(kReqPurchase, p, "1.2.3.4");
    ASSERT_EQ(lines.size(), 7u + 8u + 1u);
    for (size_t i = 8; i < 14; i += 2) EXPECT_EQ(lines[i].back(), ',');
    EXPECT_EQ(lines[14].back(), '}');
}

TEST(RequestFile, EveryFileParsesAndKeepsGbkWhole) {
    // 0x81 0x5C is one GBK character whose trail byte reads as a backslash.
    const std::string user = "\x81\x5C" "AB";
    auto lines = BuildRequestFile(kReqLogout, "DC  " + user, "1.2.3.4");
    // The GBK bytes are copied as they are; the 0x5C trail byte is not escaped as a backslash.
    EXPECT_EQ(lines[0], "{\"LXM\":\"DC  \",\"IP\":\"1.2.3.4\",\"USER\":\"\x81\x5C" "AB\"}");
    // Parsing the joined lines gives the original bytes back, which shows the character was
    // neither split nor escaped.
    auto json = HostJson::Parse(JoinLines(lines));
    ASSERT_TRUE(json);
    EXPECT_EQ(*json->Get("USER"), user);
}

}  // namespace
}  // namespace zentor
