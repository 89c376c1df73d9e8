// The receipt-printer models this library knows: for each model name, the command set of its
// header, the bytes that cut its paper, and whether its double-byte text needs Chinese mode.
// Names match byte for byte (no case folding, no trimming); any other name, NULL included, gets
// the standard header set, no cut and no Chinese mode.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tollmere/base/nullable.h"

namespace tollmere {

// How a model opens a receipt. One routine (receipt_header.h) interprets these rows.
struct HeaderCommandSet {
    std::string_view init;                // sent first, and again after a large title
    std::string_view large_header;        // before a large title
    bool large_title_in_half_width;       // large title centred in half the line width
    std::string_view large_detail;        // ends the header when the body is printed large
    std::string_view normal_title_open;   // before a normal-size title
    std::string_view normal_title_close;  // after a normal-size title
    bool has_size_commands;               // false: the size settings are not even read
};

struct PrinterModel {
    std::string_view name;
    const HeaderCommandSet* header;
    std::string_view cut;  // empty: the model has no cut command
    bool chinese_mode;     // wrap double-byte runs in FS & ... FS .
};

// The model row for a name; the default row for NULL and every unlisted name.
const PrinterModel& printer_model(const Text& name);

// What a receipt on the model `name` goes without when the table does not know the name (GBK, for
// one line), naming the model it was meant as when its bytes are that model's name in UTF-8 (a
// settings file saved in UTF-8); "" for a listed model, "NONE" and an empty name.
std::string unknown_printer_model_text(const std::string& name);

// Every listed model, in table order, for tests and tools.
std::span<const PrinterModel> printer_models();

// The model name that sends receipt text to the driver line buffer instead of a port.
extern const std::string_view kWindowsDriverModel;

}  // namespace tollmere
