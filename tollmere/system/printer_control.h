// The printer-control library: the entries the printer-control object binds (printer list,
// default printer, its driver and port, its settings, printers, connections, drivers, jobs),
// with the records they fill and their result codes (1 success, 0 or negative failure).
// CupsPrinterControl provides them over the print scheduler; an entry with no scheduler
// counterpart answers err_not_implemented. Text buffers belong to the caller: prepared to their
// size, written NUL-terminated, never past their end, and left alone when there is nothing to say.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tollmere/base/nullable.h"

namespace tollmere {

// The Windows SYSTEMTIME record; the time a job was submitted, in UTC.
struct systemtime {
    std::uint16_t wyear = 0, wmonth = 0, wdayoftheweek = 0, wday = 0, whour = 0, wminute = 0, wsecond = 0,
                  wmilliseconds = 0;
};

// A printer driver: version, name, environment, driver file, data file, configuration file.
struct driver_info_2 {
    std::int32_t dversion = 0;
    Text pname, penvironment, pdriverpath, pdatafile, pconfigfile;
};

// A print job as a queue lists it.
struct job_info_1 {
    std::int32_t jobid = 0;
    Text pprintername, pmachinename, pusername, pdocument, pdatatype, pstatus;
    std::int32_t status = 0, priority = 0, position = 0, totalpages = 0, pagesprinted = 0;
    systemtime submitted;
};

// Result codes of the library's entries.
namespace printer_code {
constexpr long no_err = 1;
constexpr long err_bad_argument = -1, err_buffer_2small = -2, err_no_def_prn = -3, err_no_def_port = -4,
               err_no_def_driver = -5, err_buffer_empty = -6, err_null_pointer = -7;
constexpr long err_prn_open = -100, err_prn_get = -101, err_global_alloc = -102, err_global_lock = -103,
               err_print_info2 = -104, err_prn_nochange = -105, err_updt_devmode = -106, err_prn_set = -107,
               err_attr_unknown = -108, err_devmode_isnull = -109, err_not_implemented = -110,
               err_add_printer = -111, err_add_prnconn = -112, err_del_prnconn = -113, err_del_printer = -114,
               err_add_driver = -115, err_del_driver = -116, err_local_alloc = -117, err_enum_no_drv = -118,
               err_nothing_2do = -119, err_enum_jobs1 = -120, err_enum_jobs2 = -121, err_win95_setdefprnex = -122,
               err_noload_powerdib = -123, err_noload_function = -124, err_bad_dc = -125, err_create_font = -126,
               err_copy_window = -127;
}  // namespace printer_code

// The thirteen settings that have a get and a set entry each.
enum class PrinterSetting {
    Orientation, PaperSize, PaperLength, PaperWidth, Scale, Copies, DefaultSource, PrintQuality, Color, Duplex,
    YResolution, TTOption, Collate
};
struct PrinterSettingEntries {
    PrinterSetting setting;
    const char* get_entry;
    const char* set_entry;
};
// In the order the library declares them.
extern const PrinterSettingEntries printer_setting_entries[13];
const PrinterSettingEntries& entries_of(PrinterSetting setting);

class PrinterControlLibrary {
public:
    virtual ~PrinterControlLibrary() = default;

    virtual std::uint32_t CWin32Prn_CPP_CONSTRUCTOR() = 0;
    virtual void CWin32Prn_CPP_DESTRUCTOR(std::uint32_t hdl) = 0;
    // The installed printers, each followed by ";".
    virtual long dwGetPrinterList(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetDefaultPrinterName(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetDefaultPrinterPort(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetDefaultPrinterDriver(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwSetDefaultPrinter(std::uint32_t hdl, const Text& name) = 0;
    virtual long dwGetDefaultPrinterEx(std::uint32_t hdl, std::string& name, std::string& driver, std::string& port) = 0;
    virtual long dwSetDefaultPrinterEx(std::uint32_t hdl, const Text& name, const Text& driver, const Text& port) = 0;
    // The thirteen get and set pairs (dwGetPrinterOrientation ... dwSetCollate).
    virtual long get_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t& value) = 0;
    virtual long set_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t value) = 0;
    virtual void dwAbout() = 0;
    virtual long dwGetPaperBinList(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetNamedPaperBinList(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetSupportedPaperSizeList(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwGetExtendedErrorCode(std::uint32_t hdl) = 0;
    virtual void dwGetExtendedErrorMessage(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwAddPrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) = 0;
    virtual long dwDeletePrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) = 0;
    virtual long dwAddPrinter(std::uint32_t hdl, const Text& server, const Text& printer, const Text& port,
                              const Text& driver, const Text& processor) = 0;
    virtual long dwDeletePrinter(std::uint32_t hdl, const Text& printer) = 0;
    virtual long dwAddPrinterDriver(std::uint32_t hdl, const Text& server, const Text& printer, const Text& environment,
                                    const Text& driverpath, const Text& datafile, const Text& configfile,
                                    long version) = 0;
    virtual long dwDeletePrinterDriver(std::uint32_t hdl, const Text& server, const Text& environment,
                                       const Text& driver) = 0;
    virtual long dwGetPrinterDriver(std::uint32_t hdl, const Text& printer, driver_info_2& info) = 0;
    // Fills the caller's elements from the first, at most `max` and never past the array's end.
    virtual long dwGetPrinterDrivers(std::uint32_t hdl, std::vector<driver_info_2>& drivers, const Nullable<long>& max,
                                     std::int16_t& actual) = 0;
    virtual long dwEnumPrinterJobs(std::uint32_t hdl, const Text& printer, const Nullable<long>& max,
                                   std::vector<job_info_1>& jobs, long& count) = 0;
    virtual long dwCaptureDesktop(std::uint32_t hdl) = 0;
    virtual long dwPrintTheDIB(std::uint32_t hdl, std::int16_t option, const Text& text) = 0;
    virtual long dwCaptureWindow(std::uint32_t hdl, std::uint32_t window, long print_area) = 0;
    virtual long dwEnumPrinterFonts(std::uint32_t hdl, std::string& buffer) = 0;
    virtual long dwSetPrinterFont(std::uint32_t hdl, std::uint32_t dc, const Text& font, long point, long bold,
                                  long italic, long underline, long strike) = 0;
    virtual long dwSetDefaultPrinterPort(std::uint32_t hdl, const Text& port) = 0;
    // From the runtime's support library rather than this one: the device context of one of
    // the runtime's print jobs.
    virtual long PRP_GetDC(long printjob) = 0;
};

// Writes `text` into the caller's buffer: as much as fits before the terminating NUL (never
// half a double-byte character), then the NUL when there is room. false when it did not all fit.
bool write_to_buffer(std::string& buffer, const std::string& text);
// What a buffer holds: the text up to its first NUL.
std::string read_buffer(const std::string& buffer);

// The library over the print scheduler. It works on the scheduler's default printer at each
// call. Handles are numbers it hands out (never 0); each remembers the scheduler's last
// refusal for the extended error code and message. Safe to call from several threads.
class CupsPrinterControl : public PrinterControlLibrary {
public:
    std::uint32_t CWin32Prn_CPP_CONSTRUCTOR() override;
    void CWin32Prn_CPP_DESTRUCTOR(std::uint32_t hdl) override;
    long dwGetPrinterList(std::uint32_t hdl, std::string& buffer) override;
    long dwGetDefaultPrinterName(std::uint32_t hdl, std::string& buffer) override;
    long dwGetDefaultPrinterPort(std::uint32_t hdl, std::string& buffer) override;
    long dwGetDefaultPrinterDriver(std::uint32_t hdl, std::string& buffer) override;
    long dwSetDefaultPrinter(std::uint32_t hdl, const Text& name) override;
    long dwGetDefaultPrinterEx(std::uint32_t hdl, std::string& name, std::string& driver, std::string& port) override;
    long dwSetDefaultPrinterEx(std::uint32_t hdl, const Text& name, const Text& driver, const Text& port) override;
    long get_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t& value) override;
    long set_setting(PrinterSetting setting, std::uint32_t hdl, std::int16_t value) override;
    void dwAbout() override {}
    long dwGetPaperBinList(std::uint32_t hdl, std::string& buffer) override;
    long dwGetNamedPaperBinList(std::uint32_t hdl, std::string& buffer) override;
    long dwGetSupportedPaperSizeList(std::uint32_t hdl, std::string& buffer) override;
    long dwGetExtendedErrorCode(std::uint32_t hdl) override;
    void dwGetExtendedErrorMessage(std::uint32_t hdl, std::string& buffer) override;
    long dwAddPrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) override;
    long dwDeletePrinterConnection(std::uint32_t hdl, const Text& server, const Text& share) override;
    long dwAddPrinter(std::uint32_t hdl, const Text& server, const Text& printer, const Text& port, const Text& driver,
                      const Text& processor) override;
    long dwDeletePrinter(std::uint32_t hdl, const Text& printer) override;
    long dwAddPrinterDriver(std::uint32_t, const Text&, const Text&, const Text&, const Text&, const Text&,
                            const Text&, long) override {
        return printer_code::err_not_implemented;
    }
    long dwDeletePrinterDriver(std::uint32_t, const Text&, const Text&, const Text&) override {
        return printer_code::err_not_implemented;
    }
    long dwGetPrinterDriver(std::uint32_t hdl, const Text& printer, driver_info_2& info) override;
    long dwGetPrinterDrivers(std::uint32_t hdl, std::vector<driver_info_2>& drivers, const Nullable<long>& max,
                             std::int16_t& actual) override;
    long dwEnumPrinterJobs(std::uint32_t hdl, const Text& printer, const Nullable<long>& max,
                           std::vector<job_info_1>& jobs, long& count) override;
    long dwCaptureDesktop(std::uint32_t) override { return printer_code::err_not_implemented; }
    long dwPrintTheDIB(std::uint32_t, std::int16_t, const Text&) override { return printer_code::err_not_implemented; }
    long dwCaptureWindow(std::uint32_t, std::uint32_t, long) override { return printer_code::err_not_implemented; }
    long dwEnumPrinterFonts(std::uint32_t, std::string&) override { return printer_code::err_not_implemented; }
    long dwSetPrinterFont(std::uint32_t, std::uint32_t, const Text&, long, long, long, long, long) override {
        return printer_code::err_not_implemented;
    }
    long dwSetDefaultPrinterPort(std::uint32_t hdl, const Text& port) override;
    // The runtime's print jobs are sent as text and have no device context.
    long PRP_GetDC(long) override { return 0; }

private:
    struct HandleState {
        long last_status = 0;
        std::string last_message;
    };
    bool known(std::uint32_t hdl);
    // The scheduler's default printer for a request on `hdl`: no_err with its name, or the code
    // that says why there is none.
    long default_printer(std::uint32_t hdl, std::string& printer);
    // The same with some of its attributes; err_prn_get when they cannot be read.
    long default_attributes(std::uint32_t hdl, const std::vector<std::string>& names, std::string& printer,
                            std::map<std::string, std::string>& attributes);
    // Keeps the scheduler's answer to the last request as this handle's extended error.
    long fail(std::uint32_t hdl, long code);

    std::mutex mutex_;
    std::map<std::uint32_t, HandleState> handles_;
    std::uint32_t next_ = 1;
};

// The library as the process loads it: one scheduler-backed instance.
PrinterControlLibrary& cups_printer_control();

}  // namespace tollmere
