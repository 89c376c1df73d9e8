// Every download and key the host asks for ends in exactly one status through code 97, every
// status can be read at its 97, and CONN.txt, which both sides write, loses no request of the
// host to a status line of the gateway: a download whose last packet is written is done whatever
// its terminal does next, a request written before a status landed is still carried out, two
// outcomes of the same moment are read one at each 97, and each download or key that cannot run
// says why. Each on a real Zentor over loopback; every wait is bounded, and none depends on speed.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gateway/download/table_packager.h"
#include "gateway/text/gbk.h"

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

// Tables that package without an error: one category, one dish, four user lines and
// `passwords` password lines (one packet each).
void WriteTables(const GatewayProcess& gw, int passwords = 1) {
    WriteLines(CategoryFile(gw.txt()), {"CAT00000000001"});
    WriteLines(DishFile(gw.txt()), {std::string(50, 'D')});
    WriteLines(UserFile(gw.txt()), {"shop", "tel", "x", "addr"});
    std::vector<std::string> pw;
    for (int i = 0; i < passwords; ++i) pw.push_back("pw" + std::to_string(i));
    WriteLines(PasswordFile(gw.txt()), pw);
}

// A host file as a host writes it: whole, then renamed into place.
void PutTxt(const GatewayProcess& gw, const std::string& name, const std::string& bytes) {
    const auto tmp = gw.txt() / ("host-" + name + ".new");
    std::ofstream(tmp, std::ios::binary) << bytes;
    std::filesystem::rename(tmp, gw.txt() / name);
}

std::string DownloadTo(const std::string& address) { return R"({"IPAddr":")" + address + R"("})"; }

std::string Status(const GatewayProcess& gw) { return ReadFile(gw.txt() / "CONN.txt"); }

// The header and the packets of one download, up to the packet with MORE 0; empty when no
// header comes.
std::vector<Frame> WholeDownload(Terminal& t) {
    std::vector<Frame> frames;
    for (auto f = t.Next(10000); f; f = t.Next(10000)) {
        if (frames.empty() && f->payload.rfind("QBKS", 0) != 0) continue;  // a key, say
        frames.push_back(*f);
        if (f->more == 0) break;
    }
    return frames;
}

// Waits for one 97 and reads its status; then no second 97 may follow for this request.
std::string OneStatus(GatewayProcess& gw) {
    if (!gw.ExpectCode(GW_STATUS, 15000)) return "no 97";
    const std::string status = Status(gw);
    for (auto m = gw.NextMessage(300); m; m = gw.NextMessage(300))
        EXPECT_NE(m->lparam, GW_STATUS) << "a second 97, CONN.txt now " << GbkToUtf8(Status(gw));
    return status;
}

// A host as its authors write one: at each 97 it reads CONN.txt at once. The lines it read.
std::vector<std::string> StatusesReadAtEach97(GatewayProcess& gw, size_t count) {
    std::vector<std::string> read;
    while (read.size() < count && gw.ExpectCode(GW_STATUS, 15000)) read.push_back(Status(gw));
    return read;
}

TEST(GatewayDownloadEnd, ADownloadWhoseLastPacketIsWrittenIsDoneWhateverItsTerminalDoesNext) {
    // The terminal has every packet and goes within the packet delay, in each way a terminal
    // goes: the gateway's pause after the last packet still runs when the close lands.
    struct Case {
        const char* name;
        std::function<void(GatewayProcess&, std::optional<Terminal>&)> leave;
    };
    const Case cases[] = {
        {"closes", [](GatewayProcess&, std::optional<Terminal>& t) { t->Close(); }},
        {"shuts its sending side, then closes",
         [](GatewayProcess&, std::optional<Terminal>& t) {
             shutdown(t->fd(), SHUT_WR);
             t->Close();
         }},
        {"resets the connection",
         [](GatewayProcess&, std::optional<Terminal>& t) {
             const linger reset{1, 0};
             setsockopt(t->fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
             t->Close();
         }},
        {"reports XZWC and closes",
         [](GatewayProcess&, std::optional<Terminal>& t) {
             ASSERT_TRUE(t->Send("XZWC"));
             t->Close();
         }},
        {"connects again from its address (a restart)",
         [](GatewayProcess& gw, std::optional<Terminal>& t) {
             t.emplace(gw.Connect(2));
             ASSERT_TRUE(t->connected());
         }},
    };
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_PACKET_DELAY_MS=600");
    gw.Start();
    WriteTables(gw);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Terminal> t;
        t.emplace(gw.Connect(2));
        ASSERT_TRUE(gw.ExpectCode(81));
        PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
        ASSERT_TRUE(gw.PostCode(11));
        const std::vector<Frame> frames = WholeDownload(*t);
        ASSERT_EQ(frames.size(), 5u) << "the header and four packets";
        ASSERT_EQ(frames.back().more, 0);
        c.leave(gw, t);
        EXPECT_EQ(OneStatus(gw), "下载完成\r\n");
    }
    EXPECT_EQ(gw.stderr_text().find(GbkToUtf8("下载未送出")), std::string::npos) << gw.stderr_text();
}

TEST(GatewayConnFile, ARequestWrittenBeforeAStatusLandedIsStillCarriedOut) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw, 2);
    ASSERT_EQ(terms.size(), 2u);
    WriteTables(gw);
    auto key_for = [&](const std::string& address) {
        PutTxt(gw, "Key_CONN.txt", DownloadTo(address));
        PutTxt(gw, "Key.txt", "K");
        ASSERT_TRUE(gw.PostCode(13));
    };
    // Slot 1's request is written; then slot 2's key status replaces it before code 11 comes.
    PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
    key_for("127.0.0.3");
    ASSERT_EQ(OneStatus(gw), "密钥下载完成\r\n");
    ASSERT_TRUE(gw.PostCode(11));
    EXPECT_EQ(WholeDownload(terms[0]).size(), 5u);
    EXPECT_EQ(OneStatus(gw), "下载完成\r\n");

    // The same for log settings.
    PutTxt(gw, "CONN.txt", R"({"Mark":"1","SaveDay":"3"})");
    key_for("127.0.0.3");
    ASSERT_EQ(OneStatus(gw), "密钥下载完成\r\n");
    ASSERT_TRUE(gw.PostCode(12));
    EXPECT_EQ(OneStatus(gw), "日志设置信息保存成功！\r\n");
    EXPECT_NE(ReadFile(gw.registry()).find("save_duration=3"), std::string::npos);

    // A host that posts 13 and 11 back to back, as it writes their files: the key's status may
    // land before or after the download's request is read; every download goes.
    constexpr int kRounds = 30;
    int keys = 0, downloads = 0;
    for (int i = 0; i < kRounds; ++i) {
        key_for("127.0.0.2");
        PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
        ASSERT_TRUE(gw.PostCode(11));
        for (auto f = terms[0].Next(10000); f; f = terms[0].Next(10000)) {
            keys += f->payload == "KEY K";
            if (f->payload.rfind("QBKS", 0) == 0) ++downloads;
            if (f->more == 0 && f->payload.rfind("XGMM", 0) == 0) break;  // the download's last
        }
        // Its two 97s (key and download), each read as it comes; the next round writes CONN.txt
        // again.
        std::vector<std::string> statuses;
        for (int k = 0; k < 2 && gw.ExpectCode(GW_STATUS, 10000); ++k) statuses.push_back(Status(gw));
        ASSERT_EQ(statuses, (std::vector<std::string>{"密钥下载完成\r\n", "下载完成\r\n"})) << "round " << i;
    }
    EXPECT_EQ(keys, kRounds);
    EXPECT_EQ(downloads, kRounds);
    EXPECT_EQ(gw.stderr_text().find(GbkToUtf8("未送出")), std::string::npos) << gw.stderr_text();
}

TEST(GatewayDownloadEnd, EachDownloadThatCannotRunEndsInOneStatusSayingWhy) {
    struct Case {
        const char* name;
        std::function<void(GatewayProcess&)> act;  // sets the scene and posts 11
        const char* status;
    };
    const Case cases[] = {
        {"an address no terminal has connected from",
         [](GatewayProcess& gw) {
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.9"));
             ASSERT_TRUE(gw.PostCode(11));
         },
         "没有终端从这个地址连接过,下载停止！"},
        {"a terminal that has left",
         [](GatewayProcess& gw) {
             {
                 auto gone = gw.Connect(3);
                 ASSERT_TRUE(gw.ExpectCode(82));
             }
             ASSERT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "DC_CONN.txt").find("127.0.0.3") != std::string::npos; }));
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.3"));
             ASSERT_TRUE(gw.PostCode(11));
         },
         "终端未连接,下载停止！"},
        {"a terminal that leaves after the header (its tables erased)",
         [](GatewayProcess& gw) {
             auto t = gw.Connect(4);
             ASSERT_TRUE(gw.ExpectCode(83));
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.4"));
             ASSERT_TRUE(gw.PostCode(11));
             auto header = t.Next(10000);
             ASSERT_TRUE(header);
             ASSERT_EQ(header->payload.substr(0, 4), "QBKS");
             t.Close();  // within the erase delay; forty packets follow
         },
         "终端连接已断开或写入超时,下载停止！"},
        {"a CONN.txt that is no object",
         [](GatewayProcess& gw) {
             PutTxt(gw, "CONN.txt", "[1,2]");
             ASSERT_TRUE(gw.PostCode(11));
         },
         "下载请求不可用：不是JSON对象,下载停止！"},
        {"an empty category table",
         [](GatewayProcess& gw) {
             WriteLines(CategoryFile(gw.txt()), {});
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(11));
         },
         "菜品类别表文件中没有任何行,下载停止！"},
        {"a join that cannot be written",
         [](GatewayProcess& gw) {
             std::filesystem::create_directory(gw.txt() / "join");
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(11));
         },
         "下载包文件join无法写入：是文件夹,下载停止！"},
    };
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=500");
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTables(gw, 40);
        c.act(gw);
        EXPECT_EQ(OneStatus(gw), std::string(c.status) + "\r\n");
        std::filesystem::remove(gw.txt() / "join");
    }
    // Without any CONN.txt the host named no terminal: nothing to wait for, and no status.
    std::filesystem::remove(gw.txt() / "CONN.txt");
    ASSERT_TRUE(gw.PostCode(11));
    EXPECT_FALSE(gw.NextMessage(300));
    // A status in CONN.txt that replaced no request of the host: code 11 is told there is none.
    PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.2"));
    ASSERT_TRUE(gw.PostCode(13));
    ASSERT_EQ(OneStatus(gw), "密钥下载完成\r\n");
    ASSERT_TRUE(gw.PostCode(11));
    EXPECT_EQ(OneStatus(gw), "下载请求不可用：只有网关写的状态，没有主机的请求,下载停止！\r\n");
}

// Two outcomes of the same moment: the second status waits until the first has been there for
// the host to read, so the host reads each at its own 97.
TEST(GatewayConnFile, EveryStatusCanBeReadAtItsOwn97) {
    struct Case {
        const char* name;
        std::function<void(GatewayProcess&, Terminal&)> act;  // writes the host's files and posts
        std::vector<std::string> statuses;                    // in the order they come
        bool ordered;  // false: both come from different threads, in either order
    };
    const Case cases[] = {
        {"a key for the terminal a download is running to",
         [](GatewayProcess& gw, Terminal& t) {
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(11));
             auto f = t.Next(10000);
             while (f && f->payload.rfind("QBKS", 0) != 0) f = t.Next(10000);  // the last round's
             ASSERT_TRUE(f) << "no header";
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(13));  // within the erase pause: it waits behind the download
         },
         {"下载完成\r\n", "密钥下载完成\r\n"}, true},
        {"a download that fails at once, and a key right after it",
         [](GatewayProcess& gw, Terminal&) {
             std::filesystem::remove(DishFile(gw.txt()));
             PutTxt(gw, "CONN.txt", DownloadTo("127.0.0.2"));
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(11));
             ASSERT_TRUE(gw.PostCode(13));
         },
         {"菜品表文件不存在,下载停止！\r\n", "密钥下载完成\r\n"}, true},
        {"a key and log settings posted together",
         [](GatewayProcess& gw, Terminal&) {
             PutTxt(gw, "CONN.txt", R"({"Mark":"0","SaveDay":"1"})");
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(13));
             ASSERT_TRUE(gw.PostCode(12));
         },
         {"密钥下载完成\r\n", "日志设置信息保存成功！\r\n"}, false},
    };
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=300");
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    PutTxt(gw, "Key.txt", "K");
    for (const auto& c : cases) {
        // A few rounds: the two outcomes land within a millisecond or so of each other.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            WriteTables(gw);
            c.act(gw, t);
            std::vector<std::string> read = StatusesReadAtEach97(gw, 2);
            std::vector<std::string> expected = c.statuses;
            if (!c.ordered) {
                std::sort(read.begin(), read.end());
                std::sort(expected.begin(), expected.end());
            }
            ASSERT_EQ(read, expected);
        }
    }
    EXPECT_FALSE(gw.NextMessage(300)) << "no 97 more";
}

// A key the host asked for that cannot go ends in one 97 whose line says why, as a download does.
TEST(GatewayKeyEnd, EachKeyThatCannotBeSentEndsInOneStatusSayingWhy) {
    struct Case {
        const char* name;
        std::function<void(GatewayProcess&)> act;  // sets the scene and posts 13
        const char* status;
    };
    const Case cases[] = {
        {"an address no terminal has connected from",
         [](GatewayProcess& gw) {
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.9:2000"));
             ASSERT_TRUE(gw.PostCode(13));
         },
         "没有终端从这个地址连接过,密钥下载停止！"},
        {"a terminal that has left",
         [](GatewayProcess& gw) {
             {
                 auto gone = gw.Connect(3);
                 ASSERT_TRUE(gw.ExpectCode(82));
             }
             ASSERT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "DC_CONN.txt").find("127.0.0.3") != std::string::npos; }));
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.3"));
             ASSERT_TRUE(gw.PostCode(13));
         },
         "终端未连接,密钥下载停止！"},
        {"a Key_CONN.txt that is no object",
         [](GatewayProcess& gw) {
             PutTxt(gw, "Key_CONN.txt", "[1,2]");
             ASSERT_TRUE(gw.PostCode(13));
         },
         "密钥下载请求不可用：不是JSON对象,密钥下载停止！"},
        {"a Key.txt that cannot be read",
         [](GatewayProcess& gw) {
             std::filesystem::remove(gw.txt() / "Key.txt");
             std::filesystem::create_directory(gw.txt() / "Key.txt");
             PutTxt(gw, "Key_CONN.txt", DownloadTo("127.0.0.2"));
             ASSERT_TRUE(gw.PostCode(13));
         },
         "密钥文件Key.txt无法读取：是文件夹,密钥下载停止！"},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutTxt(gw, "Key.txt", "K");
        c.act(gw);
        EXPECT_EQ(OneStatus(gw), std::string(c.status) + "\r\n");
        std::filesystem::remove_all(gw.txt() / "Key.txt");
    }
    EXPECT_FALSE(t.Next(300)) << "no key reached slot 1's terminal";
    // Without any Key_CONN.txt the host named no terminal: nothing to wait for, and no status.
    std::filesystem::remove(gw.txt() / "Key_CONN.txt");
    ASSERT_TRUE(gw.PostCode(13));
    EXPECT_FALSE(gw.NextMessage(300));
}

}  // namespace
}  // namespace zentor::e2e
