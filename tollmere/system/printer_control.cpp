/*
 * Carries out the printer-control entries through the CUPS scheduler. Every entry first checks
 * that its handle came from CWin32Prn_CPP_CONSTRUCTOR. Most entries then resolve the default
 * queue, read or change its "-default" attributes through the cups helpers, and copy text into
 * caller buffers with write_to_buffer, whose result turns into err_buffer_2small. setting_rules
 * translates each setting between the numbers callers pass and the scheduler's keywords, integers,
 * media names or resolutions. On a scheduler failure, fail() saves the scheduler's last status and
 * message on the handle, where dwGetExtendedErrorCode and dwGetExtendedErrorMessage read them
 * back.
 */
#include "tollmere/system/printer_control.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "tollmere/base/text.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/printing/cups_paper.h"

namespace tollmere {

using namespace printer_code;

// Maps each setting to the pair of entry names that get and set it; entries_of searches it in
// order.
const PrinterSettingEntries printer_setting_entries[13] = {
    {PrinterSetting::Orientation, "dwGetPrinterOrientation", "dwSetPrinterOrientation"},
    {PrinterSetting::PaperSize, "dwGetPaperSize", "dwSetPaperSize"},
    {PrinterSetting::PaperLength, "dwGetPaperLength", "dwSetPaperLength"},
    {PrinterSetting::PaperWidth, "dwGetPaperWidth", "dwSetPaperWidth"},
    {PrinterSetting::Scale, "dwGetScale", "dwSetScale"},
    {PrinterSetting::Copies, "dwGetCopies", "dwSetCopies"},
    {PrinterSetting::DefaultSource, "dwGetDefaultSource", "dwSetDefaultSource"},
    {PrinterSetting::PrintQuality, "dwGetPrintQuality", "dwSetPrintQuality"},
    {PrinterSetting::Color, "dwGetColor", "dwSetColor"},
    {PrinterSetting::Duplex, "dwGetDuplex", "dwSetDuplex"},
    {PrinterSetting::YResolution, "dwGetYResolution", "dwSetYResolution"},
    {PrinterSetting::TTOption, "dwGetTTOption", "dwSetTTOption"},
    {PrinterSetting::Collate, "dwGetCollate", "dwSetCollate"},
};

const PrinterSettingEntries& entries_of(PrinterSetting setting) {
    for (const auto& e : printer_setting_entries)
        if (e.setting == setting) return e;
    // Any setting not listed gets the first row, the orientation entries.
    return printer_setting_entries[0];
}

// The buffer's current size is its capacity, terminator included, so at most size minus one bytes
// are copied, followed by a NUL. Example: a 5-byte buffer and "COM12" leave "COM1" then NUL, and
// the result is false. Bytes after the NUL are left as they were. An empty buffer has no room even
// for the terminator, so only an empty text counts as fitting.
bool write_to_buffer(std::string& buffer, const std::string& text) {
    if (buffer.empty()) return text.empty();
    // A cut never leaves a lead byte without its trail byte.
    const std::string kept = left_whole(text, long(buffer.size() - 1));
    buffer.replace(0, kept.size(), kept);
    buffer[kept.size()] = '\0';
    return kept.size() == text.size();
}

// Reads up to the first NUL, or the whole string when there is none, because find then returns
// npos.
std::string read_buffer(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

namespace {

// Each setting is a "-default" attribute of the printer. Keyword settings translate between the
// scheduler's keywords and the numbers callers use; the first row of a number is the one it
// is written as, the first row of a keyword the number it is read as.
enum class Kind { Keyword, Integer, Media, MediaWidth, MediaLength, YResolution, None };
// A null `keyword` is a number that is never read back from the scheduler; a null `written` is a
// keyword that is read but never sent.
struct KeywordValue {
    int number;
    const char* keyword;  // as the scheduler reports it
    const char* written;  // as it is sent
};
struct SettingRule {
    PrinterSetting setting;
    Kind kind;
    const char* attribute;
    std::vector<KeywordValue> keywords;
    // Only set_setting's integer branch checks these bounds; reads take any value.
    int min = 0, max = 0;  // for integers
    // What a printer without a default of its own does (0: nothing to say): the scheduler
    // prints portrait and one-sided unless told otherwise.
    int unset = 0;
};

const std::vector<SettingRule>& setting_rules() {
    // Orientation and print quality are sent as IPP enum numbers. Reading reverse-landscape gives
    // 2, but writing 2 sends "4", from the first row with that number. Print quality -2 has no
    // keyword, so it can be written ("3") yet never read back as -2.
    static const std::vector<SettingRule> rules = {
        {PrinterSetting::Orientation, Kind::Keyword, "orientation-requested-default",
         {{1, "portrait", "3"}, {2, "landscape", "4"}, {2, "reverse-landscape", nullptr},
          {1, "reverse-portrait", nullptr}},
         0, 0, 1},
        {PrinterSetting::PaperSize, Kind::Media, "media-default", {}},
        {PrinterSetting::PaperLength, Kind::MediaLength, "media-default", {}},
        {PrinterSetting::PaperWidth, Kind::MediaWidth, "media-default", {}},
        {PrinterSetting::Scale, Kind::Integer, "scaling-default", {}, 1, 800},
        {PrinterSetting::Copies, Kind::Integer, "copies-default", {}, 1, 9999},
        {PrinterSetting::DefaultSource, Kind::Keyword, "media-source-default",
         {{1, "top", "top"}, {2, "bottom", "bottom"}, {3, "middle", "middle"}, {4, "manual", "manual"},
          {5, "envelope", "envelope"}, {7, "auto", "auto"}, {11, "large-capacity", "large-capacity"}}},
        {PrinterSetting::PrintQuality, Kind::Keyword, "print-quality-default",
         {{-1, "draft", "3"}, {-2, nullptr, "3"}, {-3, "normal", "4"}, {-4, "high", "5"}}},
        {PrinterSetting::Color, Kind::Keyword, "print-color-mode-default",
         {{1, "monochrome", "monochrome"}, {2, "color", "color"}, {1, "bi-level", nullptr},
          {1, "process-monochrome", nullptr}, {2, "auto", nullptr}}},
        {PrinterSetting::Duplex, Kind::Keyword, "sides-default",
         {{1, "one-sided", "one-sided"}, {2, "two-sided-long-edge", "two-sided-long-edge"},
          {3, "two-sided-short-edge", "two-sided-short-edge"}},
         0, 0, 1},
        {PrinterSetting::YResolution, Kind::YResolution, "printer-resolution-default", {}},
        {PrinterSetting::TTOption, Kind::None, "", {}},
        {PrinterSetting::Collate, Kind::Keyword, "multiple-document-handling-default",
         {{1, "separate-documents-collated-copies", "separate-documents-collated-copies"},
          {0, "separate-documents-uncollated-copies", "separate-documents-uncollated-copies"}}},
    };
    return rules;
}

const SettingRule& rule_of(PrinterSetting setting) {
    for (const auto& r : setting_rules())
        if (r.setting == setting) return r;
    return setting_rules().back();
}

// The number reported for a media source keyword that has no row in the DefaultSource table.
constexpr int dmbin_user = 256;

// "300x600dpi" or "300dpi" (or per centimetre) as horizontal and vertical dots per inch.
std::optional<std::pair<int, int>> parse_resolution(const std::string& text) {
    // Trace: "300x600dpi" gives x 300, stops at 'x', then reads y 600. "300dpi" keeps y equal to
    // x. "118dpcm" becomes 118 × 2.54 = 299.72, rounded to 300. Any suffix other than "dpcm",
    // including none, is taken as dots per inch.
    char* end = nullptr;
    long x = std::strtol(text.c_str(), &end, 10);
    long y = x;
    if (end == text.c_str() || x <= 0) return std::nullopt;
    if (*end == 'x') {
        const char* start = end + 1;
        y = std::strtol(start, &end, 10);
        if (end == start || y <= 0) return std::nullopt;
    }
    if (std::string(end) == "dpcm") {
        x = std::lround(x * 2.54);
        y = std::lround(y * 2.54);
    }
    return std::make_pair(int(x), int(y));
}

// Multi-valued attributes come back joined by commas; this takes the part before the first comma,
// or the whole text when there is no comma.
std::string first_value(const std::string& set) { return set.substr(0, set.find(',')); }

// Example: "top,manual" becomes "top;manual;", and "" becomes "". An empty piece between two
// commas still adds a lone ";".
std::string keywords_list(const std::string& set) {
    std::string out;
    size_t start = 0;
    while (start < set.size()) {
        size_t end = set.find(',', start);
        if (end == std::string::npos) end = set.size();
        out += set.substr(start, end - start) + ";";
        start = end + 1;
    }
    return out;
}

// Allows letters, digits, dots, hyphens, underscores, colons and the brackets of an IPv6 literal.
// Anything else, such as '/', '@' or a space, is refused before it can go into the URI.
bool valid_host(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}

// A port is a device URI ("socket://host:9100", "file:/path"): a Windows port name such as
// "LPT1:" means nothing to the scheduler.
bool is_device_uri(const std::string& port) {
    return port.find("://") != std::string::npos || port.rfind("file:", 0) == 0;
}

std::string connection_uri(const std::string& server, const std::string& share) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, server.c_str(), 631, "/printers/%s",
                     share.c_str());
    return uri;
}

// tm_year counts from 1900 and tm_mon from 0, hence the corrections; the weekday keeps tm's
// numbering, where Sunday is 0.
systemtime utc_time(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    systemtime st;
    st.wyear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.wmonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.wdayoftheweek = static_cast<std::uint16_t>(tm.tm_wday);
    st.wday = static_cast<std::uint16_t>(tm.tm_mday);
    st.whour = static_cast<std::uint16_t>(tm.tm_hour);
    st.wminute = static_cast<std::uint16_t>(tm.tm_min);
    st.wsecond = static_cast<std::uint16_t>(tm.tm_sec);
    return st;
}

// The spooler's job status bits for the scheduler's job states.
std::int32_t job_status_bits(int state) {
    // Every other job state, such as pending, maps to no status bits.
    switch (state) {
    case IPP_JSTATE_HELD: return 0x0001;     // paused
    case IPP_JSTATE_STOPPED: return 0x0002;  // error
    case IPP_JSTATE_PROCESSING: return 0x0010;  // printing
    default: return 0;
    }
}

// The field's current text is its capacity. A null field counts as a zero-size buffer, so nothing
// is copied into it. Text that is too long is cut without any error.
void fill_text(Text& field, const std::string& text) {
    std::string buffer = field.is_null() ? std::string() : field.value();
    write_to_buffer(buffer, text);
    field = buffer;
}

}  // namespace

// One instance for the whole process, so handles and their saved errors are shared by every
// caller.
PrinterControlLibrary& cups_printer_control() {
    static CupsPrinterControl library;
    return library;
}

// Zero is skipped, also when the counter wraps, so a handle of 0 is never issued. Each new handle
// starts with an empty status and message.
std::uint32_t CupsPrinterControl::CWin32Prn_CPP_CONSTRUCTOR() {
    std::lock_guard lock(mutex_);
    if (next_ == 0) next_ = 1;
    std::uint32_t hdl = next_++;
    handles_[hdl] = {};
    return hdl;
}

void CupsPrinterControl::CWin32Prn_CPP_DESTRUCTOR(std::uint32_t hdl) {
    std::lock_guard lock(mutex_);
    handles_.erase(hdl);
}

bool CupsPrinterControl::known(std::uint32_t hdl) {
    std::lock_guard lock(mutex_);
    return handles_.count(hdl) != 0;
}

// Returns `code` unchanged. It only attaches the scheduler's last status and message, and only
// when the handle is known.
long CupsPrinterControl::fail(std::uint32_t hdl, long code) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(hdl);
    if (it != handles_.end()) {
        it->second.last_status = cups::last_status();
        it->second.last_message = cups::last_message();
    }
    return code;
}

// An empty name means the scheduler has no default queue.
long CupsPrinterControl::default_printer(std::uint32_t hdl, std::string& printer) {
    if (!known(hdl)) return err_bad_argument;
    printer = cups::default_printer();
    return printer.empty() ? fail(hdl, err_no_def_prn) : no_err;
}

long CupsPrinterControl::default_attributes(std::uint32_t hdl, const std::vector<std::string>& names,
                                            std::string& printer, std::map<std::string, std::string>& attributes) {
    if (const long code = default_printer(hdl, printer); code != no_err) return code;
    auto attrs = cups::printer_attributes(printer, names);
    if (!attrs) return fail(hdl, err_prn_get);
    attributes = std::move(*attrs);
    return no_err;
}

long CupsPrinterControl::dwGetPrinterList(std::uint32_t hdl, std::string& buffer) {
    if (!known(hdl)) return err_bad_argument;
    auto names = cups::printer_names();
    if (!names) return fail(hdl, err_prn_get);
    // Whole names only: a list cut inside a name would offer a printer that does not exist.
    std::string list;
    bool complete = true;
    for (const auto& name : *names) {
        // ";" ends a name in the list: a queue whose name holds one would be read as two
        // printers that do not exist, so it is not offered.
        if (name.find(';') != std::string::npos) continue;
        // The name, its ";" and the buffer's terminating NUL must all fit. Example: in a 10-byte
        // buffer, "A4;" fits, but "Office" needs 3 + 6 + 1 + 1 = 11, so the list stops at "A4;"
        // and err_buffer_2small is returned.
        if (list.size() + name.size() + 1 + 1 > buffer.size()) {
            complete = false;
            break;
        }
        list += name + ";";
    }
    write_to_buffer(buffer, list);
    return complete ? no_err : err_buffer_2small;
}

long CupsPrinterControl::dwGetDefaultPrinterName(std::uint32_t hdl, std::string& buffer) {
    std::string name;
    if (const long code = default_printer(hdl, name); code != no_err) return code;
    return write_to_buffer(buffer, name) ? no_err : err_buffer_2small;
}

long CupsPrinterControl::dwGetDefaultPrinterPort(std::uint32_t hdl, std::string& buffer) {
    std::string name;
    if (const long code = default_printer(hdl, name); code != no_err) return code;
    auto attrs = cups::printer_attributes(name, {"device-uri"});
    // A missing device URI and an empty one both mean there is no port.
    if (!attrs || attrs->count("device-uri") == 0 || attrs->at("device-uri").empty()) return fail(hdl, err_no_def_port);
    return write_to_buffer(buffer, attrs->at("device-uri")) ? no_err : err_buffer_2small;
}

long CupsPrinterControl::dwGetDefaultPrinterDriver(std::uint32_t hdl, std::string& buffer) {
    std::string name;
    if (const long code = default_printer(hdl, name); code != no_err) return code;
    auto attrs = cups::printer_attributes(name, {"printer-make-and-model"});
    if (!attrs || attrs->count("printer-make-and-model") == 0 || attrs->at("printer-make-and-model").empty())
        return fail(hdl, err_no_def_driver);
    return write_to_buffer(buffer, attrs->at("printer-make-and-model")) ? no_err : err_buffer_2small;
}

long CupsPrinterControl::dwSetDefaultPrinter(std::uint32_t hdl, const Text& name) {
    if (!known(hdl)) return err_bad_argument;
    if (name.is_null()) return err_null_pointer;
    // Checked first, so a queue that does not exist reports err_prn_open instead of a failed set.
    if (!cups::printer_exists(name.value())) return fail(hdl, err_prn_open);
    return cups::set_default_printer(name.value()) ? no_err : fail(hdl, err_prn_set);
}

long CupsPrinterControl::dwGetDefaultPrinterEx(std::uint32_t hdl, std::string& name, std::string& driver,
                                               std::string& port) {
    std::string printer;
    std::map<std::string, std::string> attrs;
    if (const long code = default_attributes(hdl, {"device-uri", "printer-make-and-model"}, printer, attrs); code != no_err)
        return code;
    // All three buffers are written even when an earlier one was too small; the result is too
    // small if any of them was.
    bool fits = write_to_buffer(name, printer);
    fits &= write_to_buffer(driver, attrs["printer-make-and-model"]);
    fits &= write_to_buffer(port, attrs["device-uri"]);
    return fits ? no_err : err_buffer_2small;
}

// A queue keeps its own driver and device; making one the default is all there is to set.
long CupsPrinterControl::dwSetDefaultPrinterEx(std::uint32_t hdl, const Text& name, const Text&, const Text&) {
    return dwSetDefaultPrinter(hdl, name);
}

// Reads the rule's attribute from the default queue and turns its first value into the caller's
// number.
long CupsPrinterControl::get_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t& value) {
    const SettingRule& rule = rule_of(setting);
    if (rule.kind == Kind::None) return err_not_implemented;
    std::string printer;
    std::map<std::string, std::string> attrs;
    if (const long code = default_attributes(hdl, {rule.attribute}, printer, attrs); code != no_err)
        return code;
    auto it = attrs.find(rule.attribute);
    // "none" and "no-value" are how the scheduler says a printer has no default of its own.
    if (it == attrs.end() || it->second.empty() || it->second == "none" || it->second == "no-value") {
        // Example: a queue with no orientation default reads as 1 (portrait), while one with no
        // scaling default gives err_attr_unknown.
        if (rule.unset == 0) return err_attr_unknown;
        value = static_cast<std::int16_t>(rule.unset);
        return no_err;
    }
    const std::string current = first_value(it->second);

    switch (rule.kind) {
    case Kind::Keyword: {
        for (const auto& k : rule.keywords)
            if (k.keyword && current == k.keyword) {
                value = static_cast<std::int16_t>(k.number);
                return no_err;
            }
        // Only the media source accepts keywords it does not know, reporting dmbin_user; any other
        // keyword setting fails on them.
        if (setting != PrinterSetting::DefaultSource) return err_attr_unknown;
        value = dmbin_user;
        return no_err;
    }
    // Text that does not start with digits reads as 0 here.
    case Kind::Integer: value = static_cast<std::int16_t>(std::atoi(current.c_str())); return no_err;
    case Kind::Media: {
        // Zero means the media name has no paper number.
        int number = cups::paper_for_media(current);
        if (number == 0) return err_attr_unknown;
        value = static_cast<std::int16_t>(number);
        return no_err;
    }
    case Kind::MediaWidth:
    case Kind::MediaLength: {
        auto size = cups::media_dimensions(current);
        if (!size) return err_attr_unknown;
        value = static_cast<std::int16_t>(rule.kind == Kind::MediaWidth ? size->width : size->length);
        return no_err;
    }
    case Kind::YResolution: {
        auto res = parse_resolution(current);
        if (!res) return err_attr_unknown;
        value = static_cast<std::int16_t>(res->second);
        return no_err;
    }
    case Kind::None: break;
    }
    return err_not_implemented;
}

// Turns the caller's number into the attribute's text for the default queue. Any value with no
// translation leaves `written` empty, and that is refused as err_bad_argument.
long CupsPrinterControl::set_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t value) {
    const SettingRule& rule = rule_of(setting);
    if (rule.kind == Kind::None) return err_not_implemented;
    std::string printer;
    if (const long code = default_printer(hdl, printer); code != no_err) return code;

    std::string written;
    switch (rule.kind) {
    case Kind::Keyword:
        // The first row with this number that has send text wins. Examples: Color 2 sends "color",
        // Orientation 2 sends "4", PrintQuality -2 sends "3", and a number with no such row sends
        // nothing.
        for (const auto& k : rule.keywords)
            if (k.number == value && k.written) {
                written = k.written;
                break;
            }
        break;
    case Kind::Integer:
        if (value >= rule.min && value <= rule.max) written = std::to_string(value);
        break;
    case Kind::Media: written = cups::media_for_paper(value); break;
    case Kind::MediaWidth:
    case Kind::MediaLength: {
        // One side changes, and the other is kept from the current default media, which must be
        // readable; the result is sent as a custom media size.
        if (value < 1) break;
        auto attrs = cups::printer_attributes(printer, {rule.attribute});
        if (!attrs) return fail(hdl, err_prn_get);
        auto size = cups::media_dimensions(first_value((*attrs)[rule.attribute]));
        if (!size) return err_attr_unknown;
        (rule.kind == Kind::MediaWidth ? size->width : size->length) = value;
        written = cups::custom_media(*size);
        break;
    }
    case Kind::YResolution: {
        if (value < 1) break;
        auto attrs = cups::printer_attributes(printer, {rule.attribute});
        if (!attrs) return fail(hdl, err_prn_get);
        auto res = parse_resolution(first_value((*attrs)[rule.attribute]));
        // The horizontal resolution is kept. Example: the current default "300dpi" and value 600
        // give "300x600dpi". If the current default cannot be read, 600 is used for both, giving
        // "600x600dpi".
        int x = res ? res->first : value;
        written = std::to_string(x) + "x" + std::to_string(value) + "dpi";
        break;
    }
    case Kind::None: break;
    }
    if (written.empty()) return err_bad_argument;
    return cups::modify_printer(printer, {{rule.attribute, written}}) ? no_err : fail(hdl, err_updt_devmode);
}

// One number per supported source keyword, in the scheduler's order. Keywords with no table row
// become dmbin_user, so that number can appear more than once.
long CupsPrinterControl::dwGetPaperBinList(std::uint32_t hdl, std::string& buffer) {
    std::string printer;
    std::map<std::string, std::string> attrs;
    if (const long code = default_attributes(hdl, {"media-source-supported"}, printer, attrs); code != no_err)
        return code;
    std::string list;
    const auto& rule = rule_of(PrinterSetting::DefaultSource);
    std::string sources = attrs["media-source-supported"];
    size_t start = 0;
    while (start < sources.size()) {
        size_t end = sources.find(',', start);
        if (end == std::string::npos) end = sources.size();
        std::string keyword = sources.substr(start, end - start);
        int number = dmbin_user;
        for (const auto& k : rule.keywords)
            if (k.keyword && keyword == k.keyword) number = k.number;
        list += std::to_string(number) + ";";
        start = end + 1;
    }
    return write_to_buffer(buffer, list) ? no_err : err_buffer_2small;
}

// Lists the same keywords in the same order as dwGetPaperBinList, so the nth name and the nth
// number describe the same source.
long CupsPrinterControl::dwGetNamedPaperBinList(std::uint32_t hdl, std::string& buffer) {
    std::string printer;
    std::map<std::string, std::string> attrs;
    if (const long code = default_attributes(hdl, {"media-source-supported"}, printer, attrs); code != no_err)
        return code;
    return write_to_buffer(buffer, keywords_list(attrs["media-source-supported"])) ? no_err : err_buffer_2small;
}

long CupsPrinterControl::dwGetSupportedPaperSizeList(std::uint32_t hdl, std::string& buffer) {
    std::string printer;
    std::map<std::string, std::string> attrs;
    if (const long code = default_attributes(hdl, {"media-supported"}, printer, attrs); code != no_err)
        return code;
    std::string media = attrs["media-supported"];
    // Media with no paper number are skipped. Several media names can map to one number, so each
    // number is kept once, in the order it was first seen.
    std::vector<int> numbers;
    size_t start = 0;
    while (start < media.size()) {
        size_t end = media.find(',', start);
        if (end == std::string::npos) end = media.size();
        int number = cups::paper_for_media(media.substr(start, end - start));
        if (number != 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
        start = end + 1;
    }
    std::string list;
    for (int n : numbers) list += std::to_string(n) + ";";
    return write_to_buffer(buffer, list) ? no_err : err_buffer_2small;
}

// Only fail() changes the saved status, so it belongs to the handle's latest failure and stays
// after later successes.
long CupsPrinterControl::dwGetExtendedErrorCode(std::uint32_t hdl) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(hdl);
    return it == handles_.end() ? err_bad_argument : it->second.last_status;
}

void CupsPrinterControl::dwGetExtendedErrorMessage(std::uint32_t hdl, std::string& buffer) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(hdl);
    // For an unknown handle, or when no message was saved, the buffer is left as it was.
    if (it != handles_.end() && !it->second.last_message.empty()) write_to_buffer(buffer, it->second.last_message);
}

long CupsPrinterControl::dwAddPrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) {
    if (!known(hdl)) return err_bad_argument;
    if (server.is_null() || share.is_null()) return err_null_pointer;
    if (!valid_host(server.value()) || !cups::valid_printer_name(share.value())) return err_bad_argument;
    return cups::add_printer(share.value(), connection_uri(server.value(), share.value())) ? no_err
                                                                                            : fail(hdl, err_add_prnconn);
}

long CupsPrinterControl::dwDeletePrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) {
    if (!known(hdl)) return err_bad_argument;
    if (server.is_null() || share.is_null()) return err_null_pointer;
    if (!valid_host(server.value()) || !cups::valid_printer_name(share.value())) return err_bad_argument;
    // Only a queue that is this connection goes; a local printer of the same name stays.
    auto attrs = cups::printer_attributes(share.value(), {"device-uri"});
    // Deletes only a queue whose device URI is exactly the one dwAddPrinterConnection builds for
    // this server and share.
    if (!attrs || (*attrs)["device-uri"] != connection_uri(server.value(), share.value()))
        return fail(hdl, err_del_prnconn);
    return cups::delete_printer(share.value()) ? no_err : fail(hdl, err_del_prnconn);
}

// Queues are made on the scheduler this process talks to, as raw queues: the device is the
// port (a device URI); driver and print processor have no meaning for a raw queue.
long CupsPrinterControl::dwAddPrinter(std::uint32_t hdl, const Text& server, const Text& printer, const Text& port,
                                      const Text&, const Text&) {
    if (!known(hdl)) return err_bad_argument;
    if (printer.is_null() || port.is_null()) return err_null_pointer;
    // Queues can be made only on the scheduler this process uses, so any named server is refused.
    if (!server.is_null() && !server.value().empty()) return err_bad_argument;
    if (!cups::valid_printer_name(printer.value()) || !is_device_uri(port.value())) return err_bad_argument;
    return cups::add_printer(printer.value(), port.value()) ? no_err : fail(hdl, err_add_printer);
}

long CupsPrinterControl::dwDeletePrinter(std::uint32_t hdl, const Text& printer) {
    if (!known(hdl)) return err_bad_argument;
    if (printer.is_null()) return err_null_pointer;
    if (!cups::printer_exists(printer.value())) return fail(hdl, err_prn_open);
    return cups::delete_printer(printer.value()) ? no_err : fail(hdl, err_del_printer);
}

long CupsPrinterControl::dwGetPrinterDriver(std::uint32_t hdl, const Text& printer, driver_info_2& info) {
    if (!known(hdl)) return err_bad_argument;
    if (printer.is_null()) return err_null_pointer;
    auto attrs = cups::printer_attributes(printer.value(), {"printer-make-and-model"});
    if (!attrs) return fail(hdl, err_prn_open);
    // Only the name and environment are filled; the driver path, data file and config file keep
    // whatever they held.
    fill_text(info.pname, (*attrs)["printer-make-and-model"]);
    fill_text(info.penvironment, "CUPS");
    return no_err;
}

long CupsPrinterControl::dwGetPrinterDrivers(std::uint32_t hdl, std::vector<driver_info_2>& drivers,
                                             const Nullable<long>& max, std::int16_t& actual) {
    if (!known(hdl)) return err_bad_argument;
    // A missing maximum, or one below 1, is refused before the scheduler is asked anything.
    if (max.is_null() || max.value() < 1) return err_bad_argument;
    auto names = cups::printer_names();
    if (!names) return fail(hdl, err_enum_no_drv);
    // A queue's driver is its make and model; the installed drivers are those in use.
    std::vector<std::string> models;
    for (const auto& name : *names) {
        auto attrs = cups::printer_attributes(name, {"printer-make-and-model"});
        if (!attrs) continue;
        std::string model = (*attrs)["printer-make-and-model"];
        if (!model.empty() && std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
    }
    // The caller's array grows to what there is to list, never to the maximum it passed.
    size_t n = std::min(models.size(), static_cast<size_t>(max.value()));
    // Example: 3 models and a maximum of 10 give n = 3. A shorter array grows to 3 new entries
    // padded with 200 spaces, which leaves 199 bytes of room. A longer array keeps its extra
    // entries untouched.
    if (drivers.size() < n) {
        driver_info_2 blank;
        for (Text* t : {&blank.pname, &blank.penvironment, &blank.pdriverpath, &blank.pdatafile, &blank.pconfigfile})
            *t = Text(std::string(200, ' '));
        drivers.resize(n, blank);
    }
    for (size_t i = 0; i < n; ++i) {
        fill_text(drivers[i].pname, models[i]);
        fill_text(drivers[i].penvironment, "CUPS");
    }
    actual = static_cast<std::int16_t>(n);
    return no_err;
}

long CupsPrinterControl::dwEnumPrinterJobs(std::uint32_t hdl, const Text& printer, const Nullable<long>& max,
                                           std::vector<job_info_1>& jobs, long& count) {
    if (!known(hdl)) return err_bad_argument;
    if (printer.is_null()) return err_null_pointer;
    if (max.is_null() || max.value() < 1) return err_bad_argument;
    if (!cups::printer_exists(printer.value())) return fail(hdl, err_enum_jobs1);
    auto active = cups::active_jobs(printer.value());
    if (!active) return fail(hdl, err_enum_jobs2);
    // The caller's array grows to the jobs there are, never to the maximum it passed.
    size_t n = std::min(active->size(), static_cast<size_t>(max.value()));
    if (jobs.size() < n) {
        job_info_1 empty;
        for (Text* t : {&empty.pprintername, &empty.pmachinename, &empty.pusername, &empty.pdocument,
                        &empty.pdatatype, &empty.pstatus})
            *t = Text(std::string(200, '\0'));
        jobs.resize(n, empty);
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& from = (*active)[i];
        job_info_1& to = jobs[i];
        to.jobid = from.id;
        fill_text(to.pprintername, from.printer);
        fill_text(to.pmachinename, "localhost");
        fill_text(to.pusername, from.user);
        fill_text(to.pdocument, from.title);
        fill_text(to.pdatatype, from.format);
        fill_text(to.pstatus, from.state);
        to.status = job_status_bits(from.state_code);
        to.priority = from.priority;
        // Position counts from 1 in the order active_jobs returned. The two page counts are always
        // reported as 0.
        to.position = static_cast<std::int32_t>(i + 1);
        to.totalpages = 0;
        to.pagesprinted = 0;
        to.submitted = utc_time(from.created);
    }
    count = static_cast<long>(n);
    return no_err;
}

long CupsPrinterControl::dwSetDefaultPrinterPort(std::uint32_t hdl, const Text& port) {
    if (!known(hdl)) return err_bad_argument;
    if (port.is_null()) return err_null_pointer;
    std::string printer = cups::default_printer();
    if (printer.empty()) return fail(hdl, err_no_def_prn);
    if (!is_device_uri(port.value())) return err_bad_argument;
    // Replaces the device URI of the default queue, which changes where that queue sends its jobs.
    return cups::modify_printer(printer, {{"device-uri", port.value()}}) ? no_err : fail(hdl, err_prn_set);
}

}  // namespace tollmere
