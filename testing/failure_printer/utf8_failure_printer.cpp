// Compiled into every test executable: the texts inside both programs are GBK, so a failure
// message that streams one (an error text, a SCOPED_TRACE of a case's Chinese name) would reach
// the console as raw GBK. The console printer gets each failure with its lines made UTF-8: a
// line that already is UTF-8 stays as it is, any other is read as GBK.
#include <iconv.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The length of the UTF-8 sequence at `at`, 0 when none starts there.
std::size_t utf8_length(const std::string& s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[at + k]) >> 6) != 0x2) return 0;
    return n;
}

bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// One GBK character as UTF-8, or nothing when GBK has none there.
std::string gbk_pair_to_utf8(const char* pair) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[2] = {pair[0], pair[1]};
    char out[8];
    char* src = in;
    char* dst = out;
    std::size_t left = 2;
    std::size_t room = sizeof out;
    const std::size_t done = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || left != 0) return {};
    return std::string(out, sizeof out - room);
}

// A line that is UTF-8 stays as it is. In any other, a character of three or four UTF-8 bytes (a
// text the test already converted) stays, a GBK pair becomes UTF-8, and any other byte stays.
std::string gbk_line_to_utf8(const std::string& line) {
    if (valid_utf8(line)) return line;
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (const std::size_t n = utf8_length(line, i); n == 1 || n >= 3) {
            out.append(line, i, n);
            i += n;
            continue;
        }
        if (c >= 0x81 && c <= 0xFE && i + 1 < line.size()) {
            if (const std::string converted = gbk_pair_to_utf8(line.data() + i); !converted.empty()) {
                out += converted;
                i += 2;
                continue;
            }
        }
        out += line[i++];
    }
    return out;
}

std::string to_utf8(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out += gbk_line_to_utf8(text.substr(at, end - at));
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

// Hands every event to GoogleTest's own console printer, a failure with its text made UTF-8.
class Utf8FailurePrinter : public ::testing::TestEventListener {
public:
    explicit Utf8FailurePrinter(::testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        const std::string message = to_utf8(result.message());
        printer_->OnTestPartResult(
            ::testing::TestPartResult(result.type(), result.file_name(), result.line_number(), message.c_str()));
    }

    void OnTestProgramStart(const ::testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseStart(const ::testing::TestCase& c) override { printer_->OnTestCaseStart(c); }
    void OnTestCaseEnd(const ::testing::TestCase& c) override { printer_->OnTestCaseEnd(c); }
#endif
    void OnTestStart(const ::testing::TestInfo& t) override { printer_->OnTestStart(t); }
    void OnTestDisabled(const ::testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
    void OnTestEnd(const ::testing::TestInfo& t) override { printer_->OnTestEnd(t); }
    void OnTestSuiteEnd(const ::testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationEnd(u, i); }
    void OnTestProgramEnd(const ::testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<::testing::TestEventListener> printer_;
};

// Before main: GoogleTest's main keeps the printers it finds.
[[maybe_unused]] const bool kInstalled = [] {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    if (printer != nullptr) listeners.Append(new Utf8FailurePrinter(printer));
    return printer != nullptr;
}();

}  // namespace
