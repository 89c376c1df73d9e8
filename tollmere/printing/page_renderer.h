// Pages for a printer driver, drawn with cairo and pango into one PDF document: a DataStore
// through its layout, or plain text lines in a CJK monospace face. Fontconfig chooses the
// faces; a text that no installed face can draw fails the whole document with a text naming
// it, so a page of empty boxes is never reported as printed. A picture that cannot be read or
// drawn (no picture, too big, no memory for it) is left out and named in a note; everything
// else of the page is still drawn.
#pragma once

#include <string>
#include <vector>

namespace tollmere {

class DataStore;

// A page in points (1/72 inch).
struct PageSize {
    double width = 595.0;   // A4
    double height = 842.0;
};

struct Rendering {
    std::string document;            // the PDF; empty on failure
    std::string failure;             // GBK, "" when the document was drawn
    std::vector<std::string> notes;  // GBK, for a person: what was left out
    int pages = 0;
    bool ok() const { return failure.empty(); }
};

// The layout's bands, in layout units (kPointsPerUnit to points), scaled by `zoom` percent:
// the header band at the top of every page, one detail band per row, the summary band after
// the last row and the footer band at the foot of every page, inside the layout's print
// margins ("datawindow.print.margin.left/top/right/bottom"). A band holds the layout's
// objects of that band: columns, computed fields and texts (in their font at their x, y and
// width, aligned; a text wider than its box is narrowed to fit, down to 3/4 of its width, and
// cut at the box's edge beyond that; a text taller than its box opens its row by the
// difference rather than being cut), lines with their pen, and pictures scaled to their box. An attribute written
// "default<tab>expression" is evaluated for each row (a line shown only for some rows).
// A layout that places no objects prints each row as a line (render_lines): the texts of its
// columns joined by a blank, a column whose "visible" is "0" left out.
Rendering render_datastore(const DataStore& rows, PageSize page, int zoom = 100);

// One line of text per line of the page, in a CJK monospace face at 10 points, 6 lines to the
// inch, scaled by `zoom` percent, pages following one another. Receipt-printer command bytes
// are left out of the lines.
Rendering render_lines(const std::vector<std::string>& gbk_lines, PageSize page, int zoom = 100);

}  // namespace tollmere
