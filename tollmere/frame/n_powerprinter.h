// n_powerprinter, the printer-control object: one handle of the printer-control library per
// instance, taken when the instance is created and given back when it is destroyed; every
// function hands that handle and its own arguments to one library entry and passes the result
// on. Texts come back through buffers the object sizes; the library's codes and the printer
// setting values are named in the object's table of fixed fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tollmere/base/nullable.h"
#include "tollmere/system/printer_control.h"

namespace tollmere {

class Runtime;

class n_powerprinter {
public:
    // A fixed field of the object: a result code (no_err, err_...) or a setting value
    // (dmorient_..., dmpaper_..., dmbin_..., dmres_..., dmcolor_..., dmdup_..., dmtt_...).
    struct Field {
        const char* name;
        long value;
    };
    // Every fixed field in declaration order.
    static const std::vector<Field>& fields();
    // The value of a fixed field by name; throws std::out_of_range for a name it does not have.
    static long field(std::string_view name);

    // Creates the instance and takes its handle. A null library is one that cannot be loaded:
    // creation then fails with the runtime's BindFailure. The runtime gives the mouse pointer.
    explicit n_powerprinter(Runtime& runtime, PrinterControlLibrary* library = &cups_printer_control());
    ~n_powerprinter();
    n_powerprinter(const n_powerprinter&) = delete;
    n_powerprinter& operator=(const n_powerprinter&) = delete;

    std::uint32_t this_hdl = 0;

    // The printer list and the default printer.
    Text of_getprinterlist();  // every name followed by ";", blanks trimmed
    // Everything below is called by hosts; nothing in this library calls it (the settings
    // window uses only the printer list).
    Text of_getdefaultprinterport();
    Text of_getdefaultprinterdriver();
    Text of_getdefaultprintername();
    std::int16_t of_setdefaultprinter(const Text& as_printername);
    Text of_getprinterorientationstring();
    long of_getdefaultprinterex(Text& as_printername, Text& as_printerdriver, Text& as_printerport);
    std::int16_t of_setdefaultprinterex(const Text& as_printername, const Text& as_printerdriver,
                                        const Text& as_printerport);
    long of_getprinterorientation(std::int16_t& ai_prnorientation);
    // 1 or 2 go to the library; any other value, NULL too, gives -2 without a call.
    long of_setprinterorientation(const Nullable<std::int16_t>& ai_orient);
    void of_about();

    // The settings of the printer the library works on.
    long of_getpapersource(std::int16_t& ai_prnsource);
    long of_setpapersource(std::int16_t ai_source);
    long of_getpapersize(std::int16_t& ai_size);
    long of_setpapersize(std::int16_t ai_size);
    long of_getpaperlength(std::int16_t& ai_size);
    long of_setpaperlength(std::int16_t ai_size);
    long of_getpaperwidth(std::int16_t& ai_width);
    long of_setpaperwidth(std::int16_t ai_size);
    long of_getscale(std::int16_t& ai_size);
    long of_setscale(std::int16_t ai_size);
    long of_getcopies(std::int16_t& ai_size);
    long of_setcopies(std::int16_t ai_size);
    long of_getprintquality(std::int16_t& ai_size);
    long of_setprintquality(std::int16_t ai_size);
    long of_getcolor(std::int16_t& ai_size);
    long of_setcolor(std::int16_t ai_size);
    long of_getduplex(std::int16_t& ai_size);
    long of_setduplex(std::int16_t ai_size);
    long of_getyresolution(std::int16_t& ai_size);
    long of_setyresolution(std::int16_t ai_size);
    long of_getttoption(std::int16_t& ai_size);
    long of_setttoption(std::int16_t ai_size);
    long of_getcollate(std::int16_t& ai_size);
    long of_setcollate(std::int16_t ai_size);

    // Lists, errors, printers, drivers, jobs, fonts and capture.
    Text of_getpaperbinlist();
    Text of_getnamedpaperbinlist();
    Text of_getsupportedpapersizelist();
    long of_getextendederrorcode();
    Text of_getextendederrormessage();  // untrimmed; 512 blanks when the library has no text
    long of_addprinterconnection(const Text& as_srvname, const Text& as_prnname);
    long of_delprinterconnection(const Text& as_srvname, const Text& as_prnname);
    long of_addprinter(const Text& as_servername, const Text& as_printername, const Text& as_portname,
                       const Text& as_drivername, const Text& as_printprocessor);
    long of_delprinter(const Text& as_printername);
    long of_delprinterdriver(const Text& as_servername, const Text& as_environment, const Text& as_drivername);
    long of_getprinterdriver(const Text& as_printername, driver_info_2& as_di2);
    long of_addprinterdriver(const Text& as_servername, const Text& as_drivername, const Text& as_environment,
                             const Text& as_driverpath, const Text& as_datafile, const Text& as_configfile,
                             long al_version);
    // The elements the array holds, al_maxjobs down to 1, get six texts of 200 NULs first; the
    // library grows the array to the jobs it lists (at most al_maxjobs). NULL or below 1
    // prepares nothing and still calls the library.
    long of_enumprinterjobs(const Text& as_printername, const Nullable<long>& al_maxjobs,
                            std::vector<job_info_1>& jobinfo, long& al_jobs);
    long of_capturedesktop();
    long of_printdib(std::int16_t ai_option, const Text& as_jobname);
    long of_enumprinterfonts(Text& as_fonts);
    long of_capturewindow(std::uint32_t al_hwnd, long al_option);
    long of_setdefaultprinterport(const Text& as_port);
    long of_getprinterdc(long al_printjob);
    long of_setprinterfont(long al_pdc, const Text& as_fontname, long al_point, long al_bold, long al_italic,
                           long al_underline, long al_strike);
    // The elements the array holds, al_max down to 1, get five texts of 200 blanks first; the
    // library grows the array to the drivers it lists (at most al_max).
    long of_enumprinterdrivers(std::vector<driver_info_2>& as_di2, const Nullable<long>& al_max,
                               std::int16_t& al_drivers);

private:
    PrinterControlLibrary& library(const char* entry) const;
    Text default_text(long (PrinterControlLibrary::*entry)(std::uint32_t, std::string&), const char* name,
                      const char* message);
    Text trimmed_list(long (PrinterControlLibrary::*entry)(std::uint32_t, std::string&), const char* name,
                      long size);
    long get(PrinterSetting setting, std::int16_t& value);
    long set(PrinterSetting setting, std::int16_t value);

    Runtime& runtime_;
    PrinterControlLibrary* library_;
};

}  // namespace tollmere
