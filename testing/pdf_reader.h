// What a printed PDF document shows, read back with poppler's command-line tools
// (poppler-utils): its text, the boxes of the words of a page, and a page as pixels. For tests
// of drawn pages; every reading runs the tool on a copy of the document in a folder of its own.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Empty when the tools are installed, otherwise what is missing.
std::string pdf_tools_unavailable_reason();

// The text of every page (pdftotext -layout), UTF-8.
std::string pdf_text(const std::string& pdf);

// The lines of that text that hold something, blanks at their ends taken off and each run of
// blanks inside shown as one: layout spacing differs from the drawn spacing.
std::vector<std::string> pdf_lines(const std::string& pdf);

struct PdfWord {
    std::string text;  // UTF-8
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the page's top-left corner
    double height() const { return y_max - y_min; }
};
// The words of one page (pdftotext -bbox) in reading order.
std::vector<PdfWord> pdf_words(const std::string& pdf, int page = 1);

struct PdfImage {
    int width = 0, height = 0;
    double dpi = 0;
    std::vector<unsigned char> rgb;  // width x height x 3, rows from the top
    const unsigned char* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
    bool dark(int x, int y) const { const auto* p = at(x, y); return p[0] + p[1] + p[2] < 3 * 96; }
    // Rows (from the top) where at least `share` of the pixels between x_from and x_to are dark.
    std::vector<int> dark_rows(int x_from, int x_to, double share) const;
};
// One page rasterised (pdftoppm); an empty image when it fails.
PdfImage pdf_page_image(const std::string& pdf, int dpi, int page = 1);

}  // namespace testing_support
