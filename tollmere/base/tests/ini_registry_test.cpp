// INI reads behave like the profile functions; the registry file reads leave the variable
// alone on failure.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/registry.h"

namespace tollmere {
namespace {

const char* kIni =
    "; comment line\r\n"
    "stray=before any section\r\n"
    "[POS]\r\n"
    "printer = COM2 \r\n"
    "title=  中文店名\t\r\n"
    "empty=\r\n"
    "quoted=\" padded \"\r\n"
    "print_time=12ab\r\n"
    "neg=-5\r\n"
    "word=abc\r\n"
    "wide=4294967297\r\n"
    "huge=-99999999999999999999999\r\n"
    "#printer=a comment\r\n"
    "Printer=COM3\r\n"
    "[other]\r\n"
    "printer\r\n"
    "printer =  LPT1 \r\n"
    "[pos]\r\n"
    "late=from the repeated section\r\n"
    "[bare]\r\n"
    "printer\r\n";

TEST(IniFile, ProfileLookups) {
    testing_support::TempDir dir;
    const std::string path = dir.write("Ormbelv4.ini", kIni).string();
    struct Case {
        const char* section;
        const char* key;
        std::string want;
    };
    const Case cases[] = {
        {"pos", "printer", "COM3"},                    // the last of duplicate keys counts
        {"Pos", "PRINTER", "COM3"},                    // section and key ignore case
        {"pos", "title", "中文店名"},                  // GBK bytes kept, tab trimmed
        {"pos", "empty", ""},                          // present but empty: not the default
        {"pos", "quoted", " padded "},                 // one pair of quotes removed
        {"pos", "late", "from the repeated section"},  // a repeated section goes on
        {"other", "printer", "LPT1"},                  // value trimmed; a line without "=" is no key
        {"pos", "missing", "dflt"},
        {"nosection", "printer", "dflt"},
        {"pos", "stray", "dflt"},                      // lines before any section belong nowhere
        {"bare", "printer", "dflt"},                   // a key without a value takes the default
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile_string(path, c.section, c.key, "dflt"), c.want) << c.section << "/" << c.key;

    EXPECT_EQ(profile_int(path, "pos", "print_time", 0), 12);
    EXPECT_EQ(profile_int(path, "pos", "neg", 0), -5);
    EXPECT_EQ(profile_int(path, "pos", "word", 7), 0);
    EXPECT_EQ(profile_int(path, "pos", "missing", 7), 7);
    EXPECT_EQ(profile_int(path, "pos", "wide", 0), 4294967297L) << "never cut to 32 bits";
    EXPECT_EQ(profile_int(path, "pos", "huge", 0), LONG_MIN) << "stops at its bound";
    EXPECT_EQ(profile_string((dir / "absent.ini").string(), "pos", "printer", "COM1"), "COM1");
    EXPECT_EQ(profile_int((dir / "absent.ini").string(), "pos", "prt_len", 40), 40);
}

// A file named for start-up: refused when it cannot be read, or lacks a section it must have;
// one warning for keys before any section and one for each key written twice, naming the line
// that counts; a mark makes the file UTF-8, for values of either charset.
TEST(IniFile, NamedFilesAreRefusedOrWarnedOf) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "folder.ini");
    const std::string name = "店名";  // GBK, as this source's literals are
    const auto path = [&](const char* file) { return (dir / file).string(); };
    const struct {
        std::string file;
        std::string bytes;  // "": the file is not written
        IniFile::Charset charset;
        SectionNeed need;
        std::string refusal;
        std::vector<std::string> warnings;
        std::string name;
    } cases[] = {
        {"folder.ini", "", IniFile::Charset::Gbk, SectionNeed::Optional,
         "设置文件 " + path("folder.ini") + " 无法读取: Is a directory", {}, ""},
        {"other.ini", "[other]\nname=x\n", IniFile::Charset::Gbk, SectionNeed::Required,
         "设置文件 " + path("other.ini") + " 没有[pos]节", {}, ""},
        {"other.ini", "[other]\nname=x\n", IniFile::Charset::Gbk, SectionNeed::Optional, "", {}, ""},
        {"empty.ini", "\n", IniFile::Charset::Gbk, SectionNeed::Optional, "", {}, ""},
        {"stray.ini", "a=1\n\n; note\nb=2\n[POS]\nname=" + name + "\n", IniFile::Charset::Gbk, SectionNeed::Required, "",
         {"设置文件 " + path("stray.ini") + " 第1,4行在任何节之前,不读取"}, name},
        {"twice.ini", "[pos]\nname=x\nNAME=y\n[other]\nk=1\n[POS]\nname=" + name + "\nk=2\nk=3\n",
         IniFile::Charset::Gbk, SectionNeed::Required, "",
         {"设置文件 " + path("twice.ini") + " [pos] name写了3次(第2,3,7行),以最后的第7行为准",
          "设置文件 " + path("twice.ini") + " [pos] k写了2次(第8,9行),以最后的第9行为准"},
         name},
        {"mark.ini", "\xEF\xBB\xBF[pos]\nname=" + gbk_to_utf8(name) + "\n", IniFile::Charset::Gbk, SectionNeed::Required,
         "", {}, name},
        {"mark8.ini", "\xEF\xBB\xBF[pos]\nname=" + gbk_to_utf8(name) + "\n", IniFile::Charset::Utf8,
         SectionNeed::Required, "", {}, gbk_to_utf8(name)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.empty()) dir.write(c.file, c.bytes);
        const NamedIniFile named = read_named_ini(dir / c.file, "设置文件", "pos", c.charset, c.need);
        EXPECT_EQ(named.refusal, c.refusal);
        EXPECT_EQ(named.warnings, c.warnings);
        EXPECT_EQ(named.ini.read_text("pos", "name", ""), c.name);
    }
    EXPECT_EQ(IniFile::parse("[p]\nk=1\nK=2\nj=3\n[P]\nk=4\n").entries("p"),
              (std::vector<std::pair<std::string, std::string>>{{"k", "4"}, {"j", "3"}}));
}

// UTF-16 bytes of a text, after the byte-order mark of that order.
std::string utf16(const std::u16string& text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// A file in another encoding or with other line ends than GBK and LF (or CR LF) is read as well
// as it can be and said in one line each; its line numbers count its own line ends. Valid UTF-8
// of two-byte characters alone is what GBK pairs form by chance, so it stays GBK.
TEST(IniFile, OtherEncodingsAndLineEndsAreReadAndSaid) {
    testing_support::TempDir dir;
    const std::string name = "店名";  // GBK, as this source's literals are
    const std::string where = "设置文件 " + (dir / "pos.ini").string() + " ";
    const std::string utf16_said = where + "是UTF-16编码,已转换后读取";
    const struct {
        const char* what;
        std::string bytes;
        IniFile::Charset charset;
        std::string value;  // of name, in the wanted charset
        std::vector<std::string> warnings;
    } cases[] = {
        {"UTF-16 little-endian", utf16(u"[pos]\r\nname=\u5E97\u540D\r\n", true), IniFile::Charset::Gbk, name, {utf16_said}},
        {"UTF-16 big-endian", utf16(u"[pos]\r\nname=\u5E97\u540D\r\n", false), IniFile::Charset::Gbk, name, {utf16_said}},
        {"UTF-16 for UTF-8 values", utf16(u"[pos]\nname=\u5E97\u540D\n", true), IniFile::Charset::Utf8,
         gbk_to_utf8(name), {utf16_said}},
        {"UTF-16 with a lone surrogate", utf16(u"[pos]\nname=a\xD800" u"b\n", true), IniFile::Charset::Gbk, "a?b",
         {utf16_said}},
        {"UTF-8 without its mark", "[pos]\r\nname=" + gbk_to_utf8(name) + "\r\n", IniFile::Charset::Gbk, name,
         {where + "是UTF-8编码而不是GBK,已按UTF-8读取"}},
        {"UTF-8 without its mark where UTF-8 is wanted", "[pos]\nname=" + gbk_to_utf8(name) + "\n",
         IniFile::Charset::Utf8, gbk_to_utf8(name), {}},
        {"UTF-8 of two-byte characters", "[pos]\nname=caf\xC3\xA9\n", IniFile::Charset::Gbk, "caf\xC3\xA9", {}},
        {"GBK", "[pos]\nname=" + name + "\n", IniFile::Charset::Gbk, name, {}},
        {"a CR alone", "[pos]\rname=x\rname=" + name + "\r", IniFile::Charset::Gbk, name,
         {where + "的行以单独的CR结尾,已按行读取", where + "[pos] name写了2次(第2,3行),以最后的第3行为准"}},
        {"CR CR LF", "[pos]\r\r\nname=x\r\r\nname=" + name + "\r\r\n", IniFile::Charset::Gbk, name,
         {where + "的行以CR CR LF结尾,多余的CR已去掉", where + "[pos] name写了2次(第2,3行),以最后的第3行为准"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("pos.ini", c.bytes);
        const NamedIniFile named = read_named_ini(dir / "pos.ini", "设置文件", "pos", c.charset);
        EXPECT_EQ(named.refusal, "");
        EXPECT_EQ(named.warnings, c.warnings);
        EXPECT_EQ(named.ini.read_text("pos", "name", "dflt"), c.value);
        // The later reads of a receipt take the file by the same rules, saying nothing.
        if (c.charset == IniFile::Charset::Gbk) {
            EXPECT_EQ(profile_string((dir / "pos.ini").string(), "pos", "name", "dflt"), c.value);
        }
    }
}

TEST(IniFile, BackslashPathsAreFolders) {
    testing_support::TempDir dir;
    dir.write("sub/Ormbelv4.ini", "[pos]\nprinter=COM3\n");
    // The start-up writes the INI path the original way: directory, "\", file name.
    const std::string path = (dir.path() / "sub").string() + "\\Ormbelv4.ini";
    EXPECT_EQ(profile_string(path, "pos", "printer", "COM1"), "COM3");
}

TEST(Registry, ReadsValuesAndKeepsTheVariableOnFailure) {
    testing_support::TempDir dir;
    const std::string file = dir.write("registry.ini",
                                       "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]\n"
                                       "DBMS=SQLite\n"
                                       "Database=/var/lib/demo.db\n"
                                       "ServerName=\n")
                                 .string();
    Registry reg(file);
    const std::string key = "hkey_local_machine\\software\\ostrel\\ormbel\\4.0\\sqlca";
    std::string v = "unchanged";
    EXPECT_EQ(reg.get(key, "dbms", v), 1);
    EXPECT_EQ(v, "SQLite");
    EXPECT_EQ(reg.get(key, "ServerName", v), 1);
    EXPECT_EQ(v, "");
    v = "unchanged";
    EXPECT_EQ(reg.get(key, "LogPass", v), -1);
    EXPECT_EQ(v, "unchanged");
    EXPECT_EQ(reg.get(key + "\\Missing", "DBMS", v), -1);
    EXPECT_EQ(v, "unchanged");
    EXPECT_EQ(Registry((dir / "none.ini").string()).get(key, "DBMS", v), -1);
    EXPECT_EQ(v, "unchanged");
}

TEST(Registry, AByteOrderMarkIsPassedOver) {
    testing_support::TempDir dir;
    const std::string file = dir.write("registry.ini",
                                       "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]\r\n"
                                       "DBMS=SQLite\r\n")
                                 .string();
    std::string v;
    EXPECT_EQ(Registry(file).get("HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA", "DBMS", v), 1);
    EXPECT_EQ(v, "SQLite");
    EXPECT_EQ(Registry(file).read_error(), "");
}

// With the mark the file is UTF-8 and its values come out as GBK; without it the bytes are GBK.
TEST(Registry, AFileWithTheMarkIsUtf8AndOneWithoutIsGbk) {
    testing_support::TempDir dir;
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA";
    const std::string path = "/srv/餐厅/数据.db";  // GBK, as this source's literals are
    const std::string section = "[" + key + "]\r\nDatabase=";
    const std::string utf8 = dir.write("utf8.ini", "\xEF\xBB\xBF" + section + gbk_to_utf8(path) + "\r\n").string();
    const std::string gbk = dir.write("gbk.ini", section + path + "\r\n").string();
    for (const std::string& file : {utf8, gbk}) {
        std::string v;
        EXPECT_EQ(Registry(file).get(key, "Database", v), 1) << file;
        EXPECT_EQ(v, path) << file;
    }
}

TEST(Registry, FileComesFromTheEnvironment) {
    const testing_support::ScopedEnv registry("TOLLMERE_REGISTRY");
    registry.unset();
    EXPECT_EQ(Registry::from_environment().path(), "/etc/tollmere/registry.ini");
    registry.set("/tmp/x/registry.ini");
    EXPECT_EQ(Registry::from_environment().path(), "/tmp/x/registry.ini");
    // The file system's bytes, kept: a folder named with a character GBK lacks is found.
    registry.set("/tmp/caisse-fran\xC3\xA7ois/registry.ini");
    EXPECT_EQ(Registry::from_environment().path(), "/tmp/caisse-fran\xC3\xA7ois/registry.ini");
}

}  // namespace
}  // namespace tollmere
