/*
 * Reads a PDF back through poppler's pdftotext and pdftoppm. Each public function writes the
 * document into a fresh TempDir, runs the tool there through Process and parses what the tool left
 * behind. A tool that is missing, cannot start or exits non-zero gives an empty result, not an
 * error. Text comes back whole or as squeezed lines, word boxes are picked out of the -bbox HTML
 * by plain string search, and a page image is read from a binary PPM header and pixel block.
 */
#include "testing/pdf_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"

namespace testing_support {
namespace {

// Looks only in these three folders, not in PATH; the first executable found wins, and the result
// is empty when there is none.
std::string find_tool(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::string candidate = std::string(dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs the tool in `dir`, its stdout and stderr kept there; true when it ends with status 0.
bool run_tool(const std::string& tool, const std::vector<std::string>& args, const TempDir& dir) {
    const std::string program = find_tool(tool);
    if (program.empty()) return false;
    try {
        // The tool's output files land in dir as <tool>.out and <tool>.err, and nothing is dropped
        // from the environment. A failed start throws runtime_error, which is taken as false.
        return Process(program, args, dir.path(), {}, tool, {}).wait().status == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Reads the number just after the opening quote. For example, in `<word xMin="12.5"` the match
// starts at the space, so at + 4 + 3 lands on the 1. Gives 0 when the attribute is absent.
double attribute(const std::string& tag, const std::string& name) {
    const auto at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0 : std::atof(tag.c_str() + at + name.size() + 3);
}

std::string unescape(std::string s) {
    // &amp; is replaced last so that &amp;lt; becomes &lt; and not <. Each search resumes one past
    // the replacement, so an & just written is not matched again.
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, strlen(from), to);
    return s;
}

}  // namespace

// Checks the two tools in order and names the first one missing.
std::string pdf_tools_unavailable_reason() {
    for (const char* tool : {"pdftotext", "pdftoppm"})
        if (find_tool(tool).empty()) return std::string(tool) + " is not installed (package poppler-utils)";
    return {};
}

std::string pdf_text(const std::string& pdf) {
    TempDir dir;
    const auto in = dir.write("in.pdf", pdf);
    const auto out = dir / "out.txt";
    if (!run_tool("pdftotext", {"-layout", in.string(), out.string()}, dir)) return {};
    return TempDir::read(out);
}

std::vector<std::string> pdf_lines(const std::string& pdf) {
    std::vector<std::string> lines;
    std::istringstream in(pdf_text(pdf));
    std::string line;
    while (std::getline(in, line)) {
        std::string squeezed;
        for (char c : line) {
            // Form feeds separate pages in pdftotext output; dropping them makes a page's first
            // line read like the others.
            if (c == '\f') continue;
            // Skips leading blanks and every blank that follows another. For example, "  a   b "
            // becomes "a b " before the trailing trim below.
            if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
            squeezed += c;
        }
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        if (!squeezed.empty()) lines.push_back(squeezed);
    }
    return lines;
}

std::vector<PdfWord> pdf_words(const std::string& pdf, int page) {
    TempDir dir;
    const auto in = dir.write("in.pdf", pdf);
    const auto out = dir / "out.html";
    const std::string p = std::to_string(page);
    std::vector<PdfWord> words;
    if (!run_tool("pdftotext", {"-bbox", "-f", p, "-l", p, in.string(), out.string()}, dir))
        return words;
    const std::string html = TempDir::read(out);
    // For each <word ...>text</word> element, the tag up to '>' gives the box and the text between
    // '>' and </word> gives the word; a truncated element stops the scan.
    for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const auto close = html.find('>', at);
        const auto end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos) break;
        const std::string tag = html.substr(at, close - at);
        words.push_back({unescape(html.substr(close + 1, end - close - 1)), attribute(tag, "xMin"), attribute(tag, "yMin"),
                         attribute(tag, "xMax"), attribute(tag, "yMax")});
    }
    return words;
}

PdfImage pdf_page_image(const std::string& pdf, int dpi, int page) {
    TempDir dir;
    const auto in = dir.write("in.pdf", pdf);
    const std::string p = std::to_string(page);
    PdfImage image;
    if (!run_tool("pdftoppm", {"-r", std::to_string(dpi), "-f", p, "-l", p, "-singlefile", in.string(),
                               (dir / "page").string()},
                  dir))
        return image;
    const std::string ppm = TempDir::read(dir / "page.ppm");
    std::istringstream header(ppm);
    std::string magic;
    int maxval = 0;
    header >> magic >> image.width >> image.height >> maxval;
    // tellg stands just after maxval, and the pixels begin past the one whitespace byte that ends
    // the header.
    const auto offset = std::size_t(header.tellg()) + 1;  // one whitespace byte after the header
    const std::size_t size = std::size_t(image.width) * image.height * 3;
    // Accepts only 8-bit binary RGB (P6 with maxval 255) with every pixel present; anything else
    // gives an empty image with dpi 0.
    if (magic != "P6" || maxval != 255 || ppm.size() < offset + size) return PdfImage{};
    image.rgb.assign(ppm.begin() + offset, ppm.begin() + offset + size);
    image.dpi = dpi;
    return image;
}

// Clamps the column range to the image. For example, with width 100, a range from -5 to 200 counts
// columns 0 to 99, and with share 0.5 a row needs 50 dark pixels. An empty range gives no rows.
std::vector<int> PdfImage::dark_rows(int x_from, int x_to, double share) const {
    std::vector<int> rows;
    x_from = std::max(0, x_from);
    x_to = std::min(width, x_to);
    if (x_to <= x_from) return rows;
    for (int y = 0; y < height; ++y) {
        int n = 0;
        for (int x = x_from; x < x_to; ++x) n += dark(x, y);
        if (n >= share * (x_to - x_from)) rows.push_back(y);
    }
    return rows;
}

}  // namespace testing_support
