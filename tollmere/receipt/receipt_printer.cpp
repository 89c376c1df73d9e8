// The receipt printer's line output: the single text and the list of lines to the printer port
// or the driver line buffer, the Chinese-mode wrapping, the column padding and the driver job;
// and the port set-up, which the customer displays share from the port folder.
#include "tollmere/receipt/receipt_printer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/failure.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/frame/setting_limits.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/printing/print_job.h"
#include "tollmere/receipt/chinese_mode.h"
#include "tollmere/port/column_padding.h"
#include "tollmere/port/port_cycle.h"
#include "tollmere/port/port_setup.h"
#include "tollmere/receipt/printer_models.h"
#include "tollmere/receipt/receipt_turn.h"

namespace tollmere {
namespace {

constexpr const char* kPrintColumn = "print_string";
constexpr const char* kBufferRefused = "打印行缓冲拒绝了一行";

DataStore& line_buffer(n_global& gvar) {
    if (!gvar.gds_printfile) throw NullObjectFailure("gvar.gds_printfile");
    return *gvar.gds_printfile;
}

bool buffer_line(DataStore& buffer, const Text& line) {
    const long row = buffer.insert_row(0);
    if (row < 1) return false;
    return buffer.set_item(row, kPrintColumn, Value(line)) == 1;
}

}  // namespace

void tell_receipt_not_printed(const PrintOutcome& outcome) {
    const std::string said = outcome.may_still_print ? "收据的打印任务没有确认,可能已打印,请查看打印机:" : "收据未打印:";
    std::fprintf(stderr, "tollmere: %s\n", gbk_to_utf8(said + outcome.why).c_str());
    std::fflush(stderr);
}

bool ReceiptPrinter::of_print(const Text& outputstr) {
    if (outputstr.is_null()) return true;
    n_global& gvar = g_.var();
    n_func& gfunc = g_.func();  // the pauses are gfunc's: without it nothing goes out, on either route
    if (gvar.gs_printertype == kWindowsDriverModel) return buffer_line(line_buffer(gvar), outputstr);
    const std::string port = upper(gvar.gs_printer);
    if (!is_port_name(port)) return true;
    const ReceiptTurn turn(g_, ReceiptTurn::Part::Continues);
    if (turn.refused()) return false;

    const std::string bytes = of_change_printstr(outputstr).value_or("");
    // A port that failed to open gets no byte, but the call keeps its pacing: callers time the
    // slip by these pauses whether or not the printer is there.
    PortCycle cycle(g_.efunc(), port);
    const std::int32_t pause = byte_pause_setting(gvar);
    for (const char byte : bytes) {
        cycle.write_byte(byte);
        gfunc.of_delay(pause);
    }
    return cycle.ok();
}

bool ReceiptPrinter::of_print(const std::vector<Text>& outputstr) { return print(outputstr).printed; }

PrintOutcome ReceiptPrinter::print(const std::vector<Text>& outputstr) {
    const PrintOutcome kNothingDue = PrintOutcome::done();
    if (outputstr.empty()) return kNothingDue;
    n_global& gvar = g_.var();
    n_func& gfunc = g_.func();
    if (gvar.gs_printertype == kWindowsDriverModel) {
        DataStore& buffer = line_buffer(gvar);
        bool all = true;
        for (const Text& line : outputstr) all = buffer_line(buffer, line) && all;
        return all ? kNothingDue : PrintOutcome::failed(kBufferRefused);
    }
    if (gvar.gs_printertype == "NONE") return kNothingDue;
    const std::string port = upper(gvar.gs_printer);
    if (!is_port_name(port)) return kNothingDue;
    const ReceiptTurn turn(g_, ReceiptTurn::Part::Continues);
    if (turn.refused()) return PrintOutcome::failed(busy_port_text(port));

    PortCycle cycle(g_.efunc(), port);
    for (const Text& line : outputstr) {
        // A NULL line writes nothing (NULL plus a line feed is NULL) but still pauses, and so
        // does every line once the port has failed.
        const Text bytes = of_change_printstr(line + "\n");
        if (!bytes.is_null())
            for (const char byte : bytes.value())
                if (!cycle.write_byte(byte)) break;
        gfunc.of_delay(line_pause_setting(gvar));
    }
    if (cycle.ok()) return kNothingDue;
    return PrintOutcome::failed("端口[" + port + "]" + (cycle.any_written() ? "写入中断" : "无法写入"), cycle.any_written());
}

Text ReceiptPrinter::of_change_printstr(const Text& as_source) {
    if (as_source.is_null()) return as_source;
    return wrap_chinese_mode(Text(g_.var().gs_printertype), as_source.value());
}

Text ReceiptPrinter::of_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen,
                                 const Nullable<std::int16_t>& alignment) {
    return pad_to_width(oldstr, xlen, alignment);
}

Text ReceiptPrinter::of_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize,
                                  std::int16_t parity, std::int16_t stopbits) {
    return init_port(g_, port, baudrate, bytesize, parity, stopbits);
}

Text ReceiptPrinter::pos_f_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize,
                                     std::int16_t parity, std::int16_t stopbits) {
    return pos_init_port(g_, port, baudrate, bytesize, parity, stopbits);
}

bool ReceiptPrinter::of_print_win() { return print_win().printed; }

PrintOutcome ReceiptPrinter::print_win() {
    n_global& gvar = g_.var();
    const PrintOutcome sent = send_line_buffer();
    if (!sent.printed) tell_receipt_not_printed(sent);
    // The footer sent the receipt's job already: a host that checks this call as well hears of
    // that job's failure here too, once.
    const Text kept = gvar.gs_printfile_failure;
    const bool kept_may_print = gvar.gb_printfile_may_print;
    gvar.gs_printfile_failure = Text();
    gvar.gb_printfile_may_print = false;
    if (kept.is_null() || !sent.printed) return sent;
    return PrintOutcome::failed(kept.value(), kept_may_print);
}

PrintOutcome ReceiptPrinter::send_line_buffer() {
    DataStore& buffer = line_buffer(g_.var());
    // Nothing gathered since the last job: no job, and no question to the scheduler.
    if (buffer.row_count() == 0) return PrintOutcome::done();
    const std::string printer = g_.runtime().printing().printer();
    PrintJob job(printer, "");
    for (long row = 1; row <= buffer.row_count(); ++row) {
        const Text line = buffer.get_item_text(row, kPrintColumn);
        if (line.is_null()) continue;
        job.print(trim(line.value()).empty() ? std::string() : line.value());
    }
    // Without a printer to name, the scheduler gave none: it could not be reached, did not
    // answer, or has no default printer.
    const PrintOutcome sent = printer.empty() ? PrintOutcome::failed("打印服务" + cups::scheduler_name() +
                                                                     "没有给出打印机(无法连接、未应答或没有默认打印机)")
                                              : job.send();
    // Each receipt is its own job: lines already handed to a job never print again.
    buffer.reset();
    return sent;
}

}  // namespace tollmere
