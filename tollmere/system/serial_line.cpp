/*
 * Parses mode-style serial settings text into a SerialLine and writes a SerialLine into termios.
 * parse_serial_line trims the text and uses keyword parsing when any '=' appears, positional comma
 * parsing otherwise. Both routes run the same per-field parsers, so a field passes the same checks
 * either way. Afterwards it refuses 5 data bits with 2 stop bits, and more than 5 data bits with
 * 1.5 stop bits. kSpeeds is the one list of rates shared by parse_baud, speed_code, speed_rate and
 * apply_serial_line. apply_serial_line works on a copy and writes back only once every field is
 * accepted; make_raw leaves speed and framing alone.
 */
#include "tollmere/system/serial_line.h"

#include <cctype>
#include <vector>

namespace tollmere {

namespace {

// Pairs a rate in bits per second with its termios speed constant; only rates listed in kSpeeds
// can be parsed or applied.
struct SpeedRow {
    std::uint32_t rate;
    speed_t code;
};

constexpr SpeedRow kSpeeds[] = {
    {110, B110},       {150, B150},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800},
};

// The two-digit speeds of the mode syntax.
struct Abbreviation {
    const char* text;
    std::uint32_t rate;
};

constexpr Abbreviation kAbbreviations[] = {
    {"11", 110},   {"15", 150},   {"30", 300},   {"60", 600},  {"12", 1200},
    {"24", 2400},  {"48", 4800},  {"96", 9600},  {"19", 19200},
};

// Case folding goes through unsigned char because std::tolower is undefined for negative char
// values, which bytes above 0x7F give.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool all_digits(const std::string& s) {
    // The seven-digit cap keeps std::stoul far inside its range, so it cannot throw on an
    // over-long number; an empty string is refused here too.
    if (s.empty() || s.size() > 7) return false;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool parse_baud(const std::string& s, SerialLine& line) {
    if (!all_digits(s)) return false;
    // The text is first read as a plain number and is replaced only on an exact abbreviation
    // match. So "96" becomes 9600, while "096" stays 96 and is then refused by speed_code.
    std::uint32_t rate = static_cast<std::uint32_t>(std::stoul(s));
    for (const auto& a : kAbbreviations) {
        if (s == a.text) rate = a.rate;
    }
    // Rates not in kSpeeds, such as 9601, fail here before line.baud is touched.
    if (!speed_code(rate)) return false;
    line.baud = rate;
    return true;
}

bool parse_parity(const std::string& s, SerialLine& line) {
    static const struct {
        const char* text;
        Parity parity;
    } kRows[] = {{"n", Parity::kNone}, {"o", Parity::kOdd}, {"e", Parity::kEven},
                 {"m", Parity::kMark}, {"s", Parity::kSpace}};
    for (const auto& row : kRows) {
        // Parity letters match in either case, but only as a single letter, so "odd" is refused.
        if (lower(s) == row.text) {
            line.parity = row.parity;
            return true;
        }
    }
    return false;
}

bool parse_data(const std::string& s, SerialLine& line) {
    // Only one digit from 5 to 8 is accepted; "9" or "08" fails.
    if (s.size() != 1 || s[0] < '5' || s[0] > '8') return false;
    line.data_bits = s[0] - '0';
    return true;
}

bool parse_stop(const std::string& s, SerialLine& line) {
    if (s == "1") {
        line.stop_bits = StopBits::kOne;
    } else if (s == "1.5") {
        line.stop_bits = StopBits::kOneAndHalf;
    } else if (s == "2") {
        line.stop_bits = StopBits::kTwo;
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
    // Starting with one empty element means an empty text gives one empty field and each separator
    // adds one, so "a,,b" gives three fields with an empty middle one.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    // Only spaces and tabs are stripped; an all-blank text yields an empty string.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool parse_positional(const std::string& text, SerialLine& line) {
    using Field = bool (*)(const std::string&, SerialLine&);
    // The field's position picks its parser: speed, parity, data bits, then stop bits. For
    // example, "96,e,7,2" gives 9600, even, 7 and two.
    static constexpr Field kFields[] = {parse_baud, parse_parity, parse_data, parse_stop};
    const auto parts = split(text, ',');
    // More than four fields, as in "9600,n,8,1,x,y", refuse the whole text.
    if (parts.size() > 4) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part = trim(parts[i]);
        if (part.empty()) continue;  // "9600,,8" keeps the parity as it is
        if (!kFields[i](part, line)) return false;
    }
    return true;
}

bool parse_keywords(const std::string& text, SerialLine& line) {
    using Field = bool (*)(const std::string&, SerialLine&);
    static const struct {
        const char* key;
        Field parse;
    } kKeys[] = {{"baud", parse_baud}, {"parity", parse_parity}, {"data", parse_data},
                 {"stop", parse_stop}};
    // Words are split on single spaces, so runs of spaces give empty words, which are skipped. A
    // word without '=', or with an unknown key such as "speed", refuses the whole text.
    for (const auto& word : split(text, ' ')) {
        if (word.empty()) continue;
        const auto eq = word.find('=');
        if (eq == std::string::npos) return false;
        // Only the key is folded to lower case; the value goes to the field parser as written.
        const std::string key = lower(word.substr(0, eq));
        bool known = false;
        for (const auto& k : kKeys) {
            if (key == k.key) {
                if (!k.parse(word.substr(eq + 1), line)) return false;
                known = true;
            }
        }
        if (!known) return false;
    }
    return true;
}

}  // namespace

std::optional<SerialLine> parse_serial_line(const std::string& text) {
    const std::string t = trim(text);
    SerialLine line;
    // One '=' anywhere switches the whole text to keyword form, so mixing "9600,n" with "data=8"
    // fails. An empty or all-blank text parses positionally to one empty field and gives a
    // SerialLine with nothing set.
    const bool ok = t.find('=') != std::string::npos ? parse_keywords(t, line) : parse_positional(t, line);
    if (!ok) return std::nullopt;
    // The combination check runs only when this text gives both fields.
    if (line.data_bits && line.stop_bits) {
        if (*line.data_bits == 5 && *line.stop_bits == StopBits::kTwo) return std::nullopt;
        if (*line.data_bits > 5 && *line.stop_bits == StopBits::kOneAndHalf) return std::nullopt;
    }
    return line;
}

std::optional<speed_t> speed_code(std::uint32_t baud) {
    for (const auto& row : kSpeeds) {
        if (row.rate == baud) return row.code;
    }
    return std::nullopt;
}

std::uint32_t speed_rate(speed_t code) {
    for (const auto& row : kSpeeds) {
        if (row.code == code) return row.rate;
    }
    if (code == B38400) return 38400;
    return 0;
}

bool apply_serial_line(const SerialLine& line, termios& t) {
    // Changes go to a copy, so a later refused field leaves the caller's termios unchanged.
    termios next = t;
    if (line.baud) {
        const auto code = speed_code(*line.baud);
        if (!code) return false;
        cfsetispeed(&next, *code);
        cfsetospeed(&next, *code);
    }
    if (line.data_bits) {
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        if (*line.data_bits < 5 || *line.data_bits > 8) return false;
        // kSizes is indexed by data bits minus 5, so 7 picks CS7; the range check above keeps the
        // index in 0..3.
        next.c_cflag = (next.c_cflag & ~CSIZE) | kSizes[*line.data_bits - 5];
    }
    if (line.parity) {
        // All three parity bits are cleared first, so each case sets its bits from scratch. With
        // CMSPAR set, PARODD selects mark parity and its absence selects space.
        next.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        switch (*line.parity) {
            case Parity::kNone: break;
            case Parity::kOdd: next.c_cflag |= PARENB | PARODD; break;
            case Parity::kEven: next.c_cflag |= PARENB; break;
            case Parity::kMark: next.c_cflag |= PARENB | CMSPAR | PARODD; break;
            case Parity::kSpace: next.c_cflag |= PARENB | CMSPAR; break;
        }
    }
    if (line.stop_bits) {
        // One and a half stop bits exist only with 5 data bits, where CSTOPB gives them.
        if (*line.stop_bits == StopBits::kOne) {
            next.c_cflag &= ~CSTOPB;
        } else {
            next.c_cflag |= CSTOPB;
        }
    }
    t = next;
    return true;
}

void make_raw(termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL makes the line ignore modem control lines, and CREAD turns the receiver on.
    t.c_cflag |= CREAD | CLOCAL;
    // With VMIN and VTIME both zero, a read returns at once with whatever bytes are waiting,
    // possibly none.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

}  // namespace tollmere
