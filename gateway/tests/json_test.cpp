/*
 * Unit tests for the gateway's host-file layer: escaping GBK text for JSON strings, parsing the
 * host's JSON objects, bounded reads and CRLF writes of exchange files, and small text helpers.
 * Parse returns an object whose Get yields a value's text or nothing, and either call writes its
 * reason into an optional string. ReadFile combines a bounded file read with Parse. Each file test
 * works in its own temporary directory and plants FIFOs, symlinks or folders to show which errno
 * each refusal reports.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "gateway/files/exchange_files.h"
#include "gateway/files/host_json.h"
#include "gateway/files/json_escape.h"
#include "gateway/text/text_util.h"
#include "testing/plain/temp_dir.h"

namespace zentor {
namespace {

TEST(JsonEscape, Cases) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"\r\n\t\x1F", "\\r\\n\\t\\u001f"},
        {"\x81\x5C", "\x81\x5C"},              // trail byte 0x5C stays part of its character
        {"\xB1\xED\"", "\xB1\xED\\\""},        // 表 then a quote
        {"\x81", "?"},                         // a lone lead byte at the end
        {"\x81\"", "?\\\""},                   // a lead byte before a quote is no character
        {"\xA1\x5C\"", "?\\\""},               // an unmapped pair: one "?", no backslash
        {"a\xFF" "b\x80" "\x81", "a?b\x80?"},  // 0xFF is no character, 0x80 is the euro sign
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(JsonEscapeGbk(in), out) << in;
}

TEST(HostJson, ReadsValuesAsGbkText) {
    auto j = HostJson::Parse("{\"LXM\":\"DL\",\"n\":12,\"f\":12.5,\"t\":\"表\",\"o\":{}}");
    ASSERT_TRUE(j);
    EXPECT_EQ(*j->Get("LXM"), "DL");
    EXPECT_EQ(*j->Get("n"), "12");
    EXPECT_EQ(*j->Get("f"), "12.5");
    EXPECT_EQ(*j->Get("t"), "表");  // a GBK literal: converted there and back
    EXPECT_FALSE(j->Get("o"));
    EXPECT_FALSE(j->Get("missing"));
}

// A number goes on as the host wrote it, wherever it stands among the object's values.
TEST(HostJson, ANumberKeepsTheTextTheHostWrote) {
    // Whitespace, a CRLF before a comma, a nested object with a brace inside a string and an
    // escaped quote all sit beside numbers, so each number's text must end exactly where the
    // number does.
    auto j = HostJson::Parse(
        "{ \"a\" : 12.30 ,\"b\":5.00,\"c\":1.5e2,\"d\":-0,\"e\":1E+02,\"f\":123456789012345678901234567890,"
        "\"o\":{\"a\":7,\"x\":[1,{\"y\":\"}\"}]},\"s\":\"x\\\",\\\\\",\"g\":0.10\r\n,\"\\u0068\":2.50,"
        "\"dup\":1.0,\"dup\":2.00,\"last\":3.10}");
    ASSERT_TRUE(j);
    const std::pair<const char*, const char*> cases[] = {
        {"a", "12.30"}, {"b", "5.00"}, {"c", "1.5e2"}, {"d", "-0"}, {"e", "1E+02"},
        {"f", "123456789012345678901234567890"}, {"s", "x\",\\"}, {"g", "0.10"}, {"h", "2.50"},
        {"dup", "2.00"}, {"last", "3.10"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(j->Get(key), text) << key;
}

TEST(HostJson, RejectsAnythingButOneObjectAndSaysWhy) {
    // Empty and whitespace-only text get their own reason, separate from broken JSON, and a
    // leading UTF-8 byte order mark is refused by name.
    const std::pair<std::string, std::string> cases[] = {
        {"[1,2]", "不是JSON对象"},
        {"\"x\"", "不是JSON对象"},
        {"", "文件为空"},
        {" \t", "文件为空"},
        {"{\"a\":", "不是有效的JSON"},
        {"{} {}", "JSON对象之后还有其他文字"},
        {"{\"a\":1} ok", "JSON对象之后还有其他文字"},
        {"\xEF\xBB\xBF{\"a\":1}", "以UTF-8字节顺序标记开头，应为GBK文本"},
    };
    for (const auto& [text, why] : cases) {
        std::string said;
        EXPECT_FALSE(HostJson::Parse(text, &said)) << text;
        EXPECT_EQ(said, why) << text;
    }
    // Null, booleans and objects do not stop parsing; only Get on such a key fails and names it,
    // while an absent key gets a different reason.
    auto j = HostJson::Parse("{\"o\":{},\"n\":null,\"t\":true,\"f\":false}");
    ASSERT_TRUE(j);
    for (const auto& [key, why] : {std::pair{"o", "\"o\"不是文本或数字"}, {"n", "\"n\"不是文本或数字"},
                                   {"t", "\"t\"不是文本或数字"}, {"f", "\"f\"不是文本或数字"}, {"m", "缺少\"m\""}}) {
        std::string said;
        EXPECT_FALSE(j->Get(key, &said));
        EXPECT_EQ(said, why);
    }
}

TEST(HostJson, FileOverTwoLinesIsOneText) {
    testing_support::TempDir dir;
    auto f = dir.write("CONN.txt", "{\"IPAddr\":\r\n\" 127.0.0.2 \"}\r\n");
    auto j = HostJson::ReadFile(f, 4096);
    ASSERT_TRUE(j);
    // The value keeps its surrounding spaces and the CRLF after the colon is only JSON whitespace,
    // hence the Trim. The file is 28 bytes, so a bound of 10 refuses it.
    EXPECT_EQ(Trim(*j->Get("IPAddr")), "127.0.0.2");
    EXPECT_FALSE(HostJson::ReadFile(dir / "missing.txt", 4096));
    EXPECT_FALSE(HostJson::ReadFile(f, 10));  // larger than its bound
}

// Only a regular file within its bound is read; the reader never waits on what stands there.
TEST(ExchangeFiles, ReadsOnlyRegularFilesWithinTheirBound) {
    testing_support::TempDir dir;
    const auto plain = dir.write("plain.txt", "12345");
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink(plain.c_str(), (dir / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.txt").c_str()), 0);
    struct Case {
        std::filesystem::path file;
        size_t bound;
        // Bound 5 reads the 5-byte file and bound 4 gives EFBIG, so a file exactly at its bound is
        // accepted. A symlink gives ELOOP even when it points to a regular file, and /dev/zero
        // opened directly gives EINVAL like the FIFO.
        int error;  // 0: read
    } cases[] = {
        {plain, 5, 0},
        {plain, 4, EFBIG},
        {dir / "fifo.txt", 1 << 20, EINVAL},
        {dir / "link.txt", 1 << 20, ELOOP},
        {dir / "zero.txt", 1 << 20, ELOOP},
        {"/dev/zero", 1 << 20, EINVAL},
        {dir.path(), 1 << 20, EISDIR},
        {dir / "missing.txt", 1 << 20, ENOENT},
    };
    for (const auto& c : cases) {
        std::string bytes;
        int error = 0;
        // The return value must match whether an error is expected, and error stays 0 on success.
        EXPECT_EQ(ReadFileBytes(c.file, bytes, c.bound, &error), c.error == 0) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        if (c.error == 0) {
            EXPECT_EQ(bytes, "12345");
        }
    }
}

TEST(ExchangeFiles, WritesCrLfAndReadsAnyLineEnd) {
    testing_support::TempDir dir;
    // Every line, the last and the empty one included, ends in CRLF.
    ASSERT_TRUE(WriteTextFile(dir / "a.txt", {"one", "", "three"}));
    EXPECT_EQ(testing_support::TempDir::read(dir / "a.txt"), "one\r\n\r\nthree\r\n");
    // A lone CR, a lone LF and a CRLF each count as one break, and a final line without a break is
    // still kept.
    EXPECT_EQ(SplitLines("a\rb\nc\r\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    int error = 0;
    EXPECT_FALSE(WriteTextFile(dir / "no" / "a.txt", {"x"}, nullptr, &error));
    EXPECT_EQ(error, ENOENT);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(WriteTextFile(dir / "folder", {"x"}, nullptr, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder")) << "the folder is put back";
}

TEST(TextUtil, CutAtAndDecimals) {
    // The part before the first ':' is returned trimmed and the trimmed rest stays in the
    // argument; with no ':' the whole trimmed text is returned and the argument is emptied.
    std::string t = " 127.0.0.4:2000 \r";
    EXPECT_EQ(CutAt(t, ':'), "127.0.0.4");
    EXPECT_EQ(t, "2000");
    std::string none = " 10.0.0.1 ";
    EXPECT_EQ(CutAt(none, ':'), "10.0.0.1");
    EXPECT_EQ(none, "");
    long long v = 0;
    EXPECT_TRUE(ParseDecimal("-12", v));
    EXPECT_EQ(v, -12);
    // Only an optional minus followed by digits is accepted; 20 nines exceed the long long range
    // and fail instead of wrapping.
    for (const char* bad : {"", "-", "1a", "$10", " 1", "0x1", "99999999999999999999"})
        EXPECT_FALSE(ParseDecimal(bad, v)) << bad;
    // The result is always exactly the given width, padded with spaces or cut from the end.
    EXPECT_EQ(PadOrCut("ab", 4), "ab  ");
    EXPECT_EQ(PadOrCut("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace zentor

namespace zentor {
namespace {

TEST(ExchangeFiles, WrittenFilesAreTheOwnersOnly) {
    testing_support::TempDir dir;
    ASSERT_TRUE(WriteTextFile(dir / "T1.txt", {"{\"PW\":\"x\"}"}));
    // Only the group and others bits are checked, since T1.txt carries a password field; the
    // owner's bits are left open.
    const auto perms = std::filesystem::status(dir / "T1.txt").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace zentor
