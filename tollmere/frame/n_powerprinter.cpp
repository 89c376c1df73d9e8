/*
 * Wraps the printer-control library behind one object that owns a library handle: the constructor
 * asks the library for the handle and the destructor gives it back. Each public function passes
 * that handle and its own arguments to one named entry, always going through library(), which
 * turns a missing library into a BindFailure carrying the entry's name. Texts come back through
 * buffers of blanks or NULs sized here, and are then cut at the first NUL and, in most functions,
 * trimmed. Every printer setting shares one get and one set path, and the fixed result codes and
 * setting values come from one static table looked up by name.
 */
#include "tollmere/frame/n_powerprinter.h"

#include <stdexcept>

#include "tollmere/base/failure.h"
#include "tollmere/base/text.h"
#include "tollmere/runtime/runtime.h"

namespace tollmere {

namespace {

// Used only in the BindFailure message when no library object was given, so the failure names the
// file that could not be bound.
constexpr const char* library_file = "powerprn.dll";

// A text the runtime reads back from a by-reference argument: up to its first NUL.
Text read_back(const std::string& buffer) { return Text(read_buffer(buffer)); }

// Replaces each non-NULL text of a driver record with what the library left in it, cut at the
// first NUL; a NULL text stays NULL. This runs after every call that fills driver records.
void read_back_fields(driver_info_2& d) {
    for (Text* t : {&d.pname, &d.penvironment, &d.pdriverpath, &d.pdatafile, &d.pconfigfile})
        if (!t->is_null()) *t = read_back(t->value());
}

// The same read-back for the six texts of a job record; enumeration runs it on every element of
// the job array after the call.
void read_back_fields(job_info_1& j) {
    for (Text* t : {&j.pprintername, &j.pmachinename, &j.pusername, &j.pdocument, &j.pdatatype, &j.pstatus})
        if (!t->is_null()) *t = read_back(t->value());
}

}  // namespace

// The table is built once, on the first call, as a function-local static, and every later call and
// every instance shares it.
const std::vector<n_powerprinter::Field>& n_powerprinter::fields() {
    namespace code = printer_code;
    // Several names share one value, such as dmpaper_first and dmpaper_letter, which are both 1,
    // so a value cannot be turned back into a single name.
    static const std::vector<Field> table = {
        // The result codes come from the printer-control table, so the two cannot differ.
        {"no_err", code::no_err}, {"err_bad_argument", code::err_bad_argument},
        {"err_buffer_2small", code::err_buffer_2small}, {"err_no_def_prn", code::err_no_def_prn},
        {"err_no_def_port", code::err_no_def_port}, {"err_no_def_driver", code::err_no_def_driver},
        {"err_buffer_empty", code::err_buffer_empty}, {"err_null_pointer", code::err_null_pointer},
        {"err_prn_open", code::err_prn_open}, {"err_prn_get", code::err_prn_get},
        {"err_global_alloc", code::err_global_alloc}, {"err_global_lock", code::err_global_lock},
        {"err_print_info2", code::err_print_info2}, {"err_prn_nochange", code::err_prn_nochange},
        {"err_updt_devmode", code::err_updt_devmode}, {"err_prn_set", code::err_prn_set},
        {"err_attr_unknown", code::err_attr_unknown}, {"err_devmode_isnull", code::err_devmode_isnull},
        {"err_not_implemented", code::err_not_implemented}, {"err_add_printer", code::err_add_printer},
        {"err_add_prnconn", code::err_add_prnconn}, {"err_del_prnconn", code::err_del_prnconn},
        {"err_del_printer", code::err_del_printer}, {"err_add_driver", code::err_add_driver},
        {"err_del_driver", code::err_del_driver}, {"err_local_alloc", code::err_local_alloc},
        {"err_enum_no_drv", code::err_enum_no_drv}, {"err_nothing_2do", code::err_nothing_2do},
        {"err_enum_jobs1", code::err_enum_jobs1}, {"err_enum_jobs2", code::err_enum_jobs2},
        {"err_win95_setdefprnex", code::err_win95_setdefprnex}, {"err_noload_powerdib", code::err_noload_powerdib},
        {"err_noload_function", code::err_noload_function}, {"err_bad_dc", code::err_bad_dc},
        {"err_create_font", code::err_create_font}, {"err_copy_window", code::err_copy_window},
        {"dmorient_portrait", 1}, {"dmorient_landscape", 2},
        {"dmpaper_first", 1}, {"dmpaper_letter", 1}, {"dmpaper_lettersmall", 2}, {"dmpaper_tabloid", 3},
        {"dmpaper_ledger", 4}, {"dmpaper_legal", 5}, {"dmpaper_statement", 6}, {"dmpaper_executive", 7},
        {"dmpaper_a3", 8}, {"dmpaper_a4", 9}, {"dmpaper_a4small", 10}, {"dmpaper_a5", 11}, {"dmpaper_b4", 12},
        {"dmpaper_b5", 13}, {"dmpaper_folio", 14}, {"dmpaper_quarto", 15}, {"dmpaper_10x14", 16},
        {"dmpaper_11x17", 17}, {"dmpaper_note", 18}, {"dmpaper_env_9", 19}, {"dmpaper_env_10", 20},
        {"dmpaper_env_11", 21}, {"dmpaper_env_12", 22}, {"dmpaper_env_14", 23}, {"dmpaper_csheet", 24},
        {"dmpaper_dsheet", 25}, {"dmpaper_esheet", 26}, {"dmpaper_env_dl", 27}, {"dmpaper_env_c5", 28},
        {"dmpaper_env_c3", 29}, {"dmpaper_env_c4", 30}, {"dmpaper_env_c6", 31}, {"dmpaper_env_c65", 32},
        {"dmpaper_env_b4", 33}, {"dmpaper_env_b5", 34}, {"dmpaper_env_b6", 35}, {"dmpaper_env_italy", 36},
        {"dmpaper_env_monarch", 37}, {"dmpaper_env_personal", 38}, {"dmpaper_fanfold_us", 39},
        {"dmpaper_fanfold_std_german", 40}, {"dmpaper_fanfold_lgl_german", 41}, {"dmpaper_last", 41},
        {"dmpaper_user", 256},
        {"dmbin_first", 1}, {"dmbin_upper", 1}, {"dmbin_onlyone", 1}, {"dmbin_lower", 2}, {"dmbin_middle", 3},
        {"dmbin_manual", 4}, {"dmbin_envelope", 5}, {"dmbin_envmanual", 6}, {"dmbin_auto", 7},
        {"dmbin_tractor", 8}, {"dmbin_smallfmt", 9}, {"dmbin_largefmt", 10}, {"dmbin_largecapacity", 11},
        {"dmbin_cassette", 14}, {"dmbin_last", 14}, {"dmbin_user", 256},
        {"dmres_draft", -1}, {"dmres_low", -2}, {"dmres_medium", -3}, {"dmres_high", -4},
        {"dmcolor_monochrome", 1}, {"dmcolor_color", 2},
        {"dmdup_simplex", 1}, {"dmdup_vertical", 2}, {"dmdup_horizontal", 3},
        {"dmtt_bitmap", 1}, {"dmtt_download", 2}, {"dmtt_subdev", 3},
    };
    return table;
}

// A linear search in declaration order that compares the whole name and keeps its case. For
// example, field("dmpaper_a4") gives 9, while "DMPAPER_A4" matches nothing and throws.
long n_powerprinter::field(std::string_view name) {
    for (const auto& f : fields())
        if (name == f.name) return f.value;
    throw std::out_of_range("n_powerprinter has no field " + std::string(name));
}

// The handle is taken through library(), so a null library throws BindFailure from the
// constructor: no object is made, and so no destructor runs.
n_powerprinter::n_powerprinter(Runtime& runtime, PrinterControlLibrary* library) : runtime_(runtime), library_(library) {
    this_hdl = this->library("CWin32Prn_CPP_CONSTRUCTOR").CWin32Prn_CPP_CONSTRUCTOR();
}

// Tests library_ directly instead of calling library(), which throws; an exception escaping a
// destructor would end the program.
n_powerprinter::~n_powerprinter() {
    if (library_) library_->CWin32Prn_CPP_DESTRUCTOR(this_hdl);
}

// The entry name serves only the failure message; every call that binds uses the same library
// object.
PrinterControlLibrary& n_powerprinter::library(const char* entry) const {
    if (!library_) throw BindFailure(library_file, entry);
    return *library_;
}

// Shared by the three default-printer queries. A buffer of 255 blanks goes in, and a result of
// zero or below discards whatever the library wrote in favour of the caller's fixed message;
// either text is trimmed. For example, a result of 0 from dwGetDefaultPrinterPort gives "No port
// defined".
Text n_powerprinter::default_text(long (PrinterControlLibrary::*entry)(std::uint32_t, std::string&), const char* name,
                                  const char* message) {
    std::string buffer = blanks(255);
    long ret = (library(name).*entry)(this_hdl, buffer);
    std::string text = ret <= 0 ? std::string(message) : read_buffer(buffer);
    return Text(trim(text));
}

// Unlike default_text, this ignores the library's result: the buffer is read up to its first NUL
// and trimmed. A call that fails without writing therefore gives back its trimmed blanks, not an
// error text.
Text n_powerprinter::trimmed_list(long (PrinterControlLibrary::*entry)(std::uint32_t, std::string&), const char* name,
                                  long size) {
    std::string buffer = blanks(size);
    (library(name).*entry)(this_hdl, buffer);
    return Text(trim(read_buffer(buffer)));
}

Text n_powerprinter::of_getprinterlist() {
    // The printer list gets 1050 characters of room; the bin lists get 500 and the paper-size list
    // 6000.
    return trimmed_list(&PrinterControlLibrary::dwGetPrinterList, "dwGetPrinterList", 1050);
}

Text n_powerprinter::of_getdefaultprinterport() {
    return default_text(&PrinterControlLibrary::dwGetDefaultPrinterPort, "dwGetDefaultPrinterPort", "No port defined");
}

Text n_powerprinter::of_getdefaultprinterdriver() {
    return default_text(&PrinterControlLibrary::dwGetDefaultPrinterDriver, "dwGetDefaultPrinterDriver",
                        "No driver defined");
}

Text n_powerprinter::of_getdefaultprintername() {
    return default_text(&PrinterControlLibrary::dwGetDefaultPrinterName, "dwGetDefaultPrinterName",
                        "No printer defined");
}

// The library's long result is narrowed to 16 bits for the caller.
std::int16_t n_powerprinter::of_setdefaultprinter(const Text& as_printername) {
    return static_cast<std::int16_t>(library("dwSetDefaultPrinter").dwSetDefaultPrinter(this_hdl, as_printername));
}

// Reads the same setting as of_getprinterorientation but turns it into words. A result of zero or
// below gives the failure text whatever orientation holds, and only the values 1 and 2, the
// dmorient_ fields, are named.
Text n_powerprinter::of_getprinterorientationstring() {
    std::int16_t orientation = 0;
    long ret = library("dwGetPrinterOrientation").get_setting(PrinterSetting::Orientation, this_hdl, orientation);
    if (ret <= 0) return Text(std::string("Unable to fetch Orientation"));
    if (orientation == 1) return Text(std::string("Portrait"));
    if (orientation == 2) return Text(std::string("Landscape"));
    return Text(std::string("Unknown Orientation"));
}

long n_powerprinter::of_getdefaultprinterex(Text& as_printername, Text& as_printerdriver, Text& as_printerport) {
    // The caller's variables are the buffers: what they held is gone even when the call fails.
    as_printername = as_printerdriver = as_printerport = Text(blanks(200));
    // The library writes into these local buffers, not into the caller's texts; each is then cut
    // at its first NUL and trimmed before it is handed back.
    std::string name = blanks(200), driver = blanks(200), port = blanks(200);
    long ret = library("dwGetDefaultPrinterEx").dwGetDefaultPrinterEx(this_hdl, name, driver, port);
    as_printername = Text(trim(read_buffer(name)));
    as_printerdriver = Text(trim(read_buffer(driver)));
    as_printerport = Text(trim(read_buffer(port)));
    // The library's result is passed on unchanged, so the caller must check it to tell real names
    // from trimmed blanks.
    return ret;
}

std::int16_t n_powerprinter::of_setdefaultprinterex(const Text& as_printername, const Text& as_printerdriver,
                                                    const Text& as_printerport) {
    return static_cast<std::int16_t>(library("dwSetDefaultPrinterEx")
                                         .dwSetDefaultPrinterEx(this_hdl, as_printername, as_printerdriver,
                                                                as_printerport));
}

// Gives the raw setting and the library's result, leaving the caller to interpret both; nothing
// here checks the value.
long n_powerprinter::of_getprinterorientation(std::int16_t& ai_prnorientation) {
    return get(PrinterSetting::Orientation, ai_prnorientation);
}

long n_powerprinter::of_setprinterorientation(const Nullable<std::int16_t>& ai_orient) {
    // The check runs before library() is called. For example, 3 or NULL returns -2 at once, while
    // 2 goes on to the library as landscape.
    if (ai_orient.is_null() || (ai_orient.value() != 1 && ai_orient.value() != 2)) return -2;
    return set(PrinterSetting::Orientation, ai_orient.value());
}

void n_powerprinter::of_about() { library("dwAbout").dwAbout(); }

// The setting's get entry is looked up only to name it in a BindFailure; the value travels through
// the reference, which the library fills.
long n_powerprinter::get(PrinterSetting setting, std::int16_t& value) {
    return library(entries_of(setting).get_entry).get_setting(setting, this_hdl, value);
}

long n_powerprinter::set(PrinterSetting setting, std::int16_t value) {
    return library(entries_of(setting).set_entry).set_setting(setting, this_hdl, value);
}

// Each pair below maps one setting onto the shared get and set; values pass as given, with no
// range check, unlike of_setprinterorientation.
long n_powerprinter::of_getpapersource(std::int16_t& v) { return get(PrinterSetting::DefaultSource, v); }
long n_powerprinter::of_setpapersource(std::int16_t v) { return set(PrinterSetting::DefaultSource, v); }
long n_powerprinter::of_getpapersize(std::int16_t& v) { return get(PrinterSetting::PaperSize, v); }
long n_powerprinter::of_setpapersize(std::int16_t v) { return set(PrinterSetting::PaperSize, v); }
long n_powerprinter::of_getpaperlength(std::int16_t& v) { return get(PrinterSetting::PaperLength, v); }
long n_powerprinter::of_setpaperlength(std::int16_t v) { return set(PrinterSetting::PaperLength, v); }
long n_powerprinter::of_getpaperwidth(std::int16_t& v) { return get(PrinterSetting::PaperWidth, v); }
long n_powerprinter::of_setpaperwidth(std::int16_t v) { return set(PrinterSetting::PaperWidth, v); }
long n_powerprinter::of_getscale(std::int16_t& v) { return get(PrinterSetting::Scale, v); }
long n_powerprinter::of_setscale(std::int16_t v) { return set(PrinterSetting::Scale, v); }
long n_powerprinter::of_getcopies(std::int16_t& v) { return get(PrinterSetting::Copies, v); }
long n_powerprinter::of_setcopies(std::int16_t v) { return set(PrinterSetting::Copies, v); }
long n_powerprinter::of_getprintquality(std::int16_t& v) { return get(PrinterSetting::PrintQuality, v); }
long n_powerprinter::of_setprintquality(std::int16_t v) { return set(PrinterSetting::PrintQuality, v); }
long n_powerprinter::of_getcolor(std::int16_t& v) { return get(PrinterSetting::Color, v); }
long n_powerprinter::of_setcolor(std::int16_t v) { return set(PrinterSetting::Color, v); }
long n_powerprinter::of_getduplex(std::int16_t& v) { return get(PrinterSetting::Duplex, v); }
long n_powerprinter::of_setduplex(std::int16_t v) { return set(PrinterSetting::Duplex, v); }
long n_powerprinter::of_getyresolution(std::int16_t& v) { return get(PrinterSetting::YResolution, v); }
long n_powerprinter::of_setyresolution(std::int16_t v) { return set(PrinterSetting::YResolution, v); }
long n_powerprinter::of_getttoption(std::int16_t& v) { return get(PrinterSetting::TTOption, v); }
long n_powerprinter::of_setttoption(std::int16_t v) { return set(PrinterSetting::TTOption, v); }
long n_powerprinter::of_getcollate(std::int16_t& v) { return get(PrinterSetting::Collate, v); }
long n_powerprinter::of_setcollate(std::int16_t v) { return set(PrinterSetting::Collate, v); }

Text n_powerprinter::of_getpaperbinlist() {
    return trimmed_list(&PrinterControlLibrary::dwGetPaperBinList, "dwGetPaperBinList", 500);
}

Text n_powerprinter::of_getnamedpaperbinlist() {
    return trimmed_list(&PrinterControlLibrary::dwGetNamedPaperBinList, "dwGetNamedPaperBinList", 500);
}

Text n_powerprinter::of_getsupportedpapersizelist() {
    return trimmed_list(&PrinterControlLibrary::dwGetSupportedPaperSizeList, "dwGetSupportedPaperSizeList", 6000);
}

long n_powerprinter::of_getextendederrorcode() {
    return library("dwGetExtendedErrorCode").dwGetExtendedErrorCode(this_hdl);
}

Text n_powerprinter::of_getextendederrormessage() {
    // 512 blanks give the library room for the message; it is read back up to the first NUL but
    // not trimmed, so any blanks the library left remain.
    std::string ls_msg = blanks(512);
    library("dwGetExtendedErrorMessage").dwGetExtendedErrorMessage(this_hdl, ls_msg);
    return read_back(ls_msg);
}

long n_powerprinter::of_addprinterconnection(const Text& as_srvname, const Text& as_prnname) {
    return library("dwAddPrinterConnection").dwAddPrinterConnection(this_hdl, as_srvname, as_prnname);
}

long n_powerprinter::of_delprinterconnection(const Text& as_srvname, const Text& as_prnname) {
    return library("dwDeletePrinterConnection").dwDeletePrinterConnection(this_hdl, as_srvname, as_prnname);
}

long n_powerprinter::of_addprinter(const Text& as_servername, const Text& as_printername, const Text& as_portname,
                                   const Text& as_drivername, const Text& as_printprocessor) {
    // set_pointer returns the pointer that was showing, and it is put back once the call returns.
    Pointer oldpointer = runtime_.set_pointer(Pointer::HourGlass);
    // A library that cannot be bound ends the routine here, before the pointer comes back.
    long ll_ret = library("dwAddPrinter")
                      .dwAddPrinter(this_hdl, as_servername, as_printername, as_portname, as_drivername,
                                    as_printprocessor);
    // Reached only when the library call returns normally.
    runtime_.set_pointer(oldpointer);
    return ll_ret;
}

long n_powerprinter::of_delprinter(const Text& as_printername) {
    return library("dwDeletePrinter").dwDeletePrinter(this_hdl, as_printername);
}

long n_powerprinter::of_delprinterdriver(const Text& as_servername, const Text& as_environment,
                                         const Text& as_drivername) {
    return library("dwDeletePrinterDriver").dwDeletePrinterDriver(this_hdl, as_servername, as_environment, as_drivername);
}

long n_powerprinter::of_getprinterdriver(const Text& as_printername, driver_info_2& as_di2) {
    // Each of the five driver texts gets 200 blanks of room before the call.
    for (Text* t : {&as_di2.pname, &as_di2.penvironment, &as_di2.pdriverpath, &as_di2.pdatafile, &as_di2.pconfigfile})
        *t = Text(blanks(200));
    // The read-back runs whatever the result, so the texts are cut at their first NUL even when
    // the call failed.
    long ll_ret = library("dwGetPrinterDriver").dwGetPrinterDriver(this_hdl, as_printername, as_di2);
    read_back_fields(as_di2);
    return ll_ret;
}

long n_powerprinter::of_addprinterdriver(const Text& as_servername, const Text& as_drivername,
                                         const Text& as_environment, const Text& as_driverpath,
                                         const Text& as_datafile, const Text& as_configfile, long al_version) {
    return library("dwAddPrinterDriver")
        .dwAddPrinterDriver(this_hdl, as_servername, as_drivername, as_environment, as_driverpath, as_datafile,
                            as_configfile, al_version);
}

long n_powerprinter::of_enumprinterjobs(const Text& as_printername, const Nullable<long>& al_maxjobs,
                                        std::vector<job_info_1>& jobinfo, long& al_jobs) {
    // A single NUL character, repeated 200 times below to fill each job text.
    const std::string cempty(1, '\0');
    if (!al_maxjobs.is_null()) {
        // Only the records the array holds are prepared: a host's maximum can be any number,
        // and the library grows the array to the jobs there are.
        for (long i = std::min(al_maxjobs.value(), long(jobinfo.size())); i >= 1; --i) {
            // The index is i - 1 because i counts from 1. With al_maxjobs 5 and an array of 3,
            // this prepares elements 2, 1 and 0; with al_maxjobs 0 or less the loop never runs.
            job_info_1& j = jobinfo[static_cast<size_t>(i - 1)];
            for (Text* t : {&j.pprintername, &j.pmachinename, &j.pusername, &j.pdocument, &j.pdatatype, &j.pstatus})
                *t = Text(fill(cempty[0], 200));
        }
    }
    // al_maxjobs goes to the library as given, NULL included, and al_jobs comes back from it.
    long ll_ret = library("dwEnumPrinterJobs").dwEnumPrinterJobs(this_hdl, as_printername, al_maxjobs, jobinfo, al_jobs);
    // The read-back covers every element the array holds after the call, including any that were
    // never prepared.
    for (auto& j : jobinfo) read_back_fields(j);
    return ll_ret;
}

long n_powerprinter::of_capturedesktop() { return library("dwCaptureDesktop").dwCaptureDesktop(this_hdl); }

long n_powerprinter::of_printdib(std::int16_t ai_option, const Text& as_jobname) {
    return library("dwPrintTheDIB").dwPrintTheDIB(this_hdl, ai_option, as_jobname);
}

// The caller's text is set to 1500 blanks and copied into a local buffer. Only that buffer goes to
// the library, and the caller's text then receives it up to the first NUL, untrimmed.
long n_powerprinter::of_enumprinterfonts(Text& as_fonts) {
    as_fonts = Text(blanks(1500));
    std::string buffer = as_fonts.value();
    long ll_ret = library("dwEnumPrinterFonts").dwEnumPrinterFonts(this_hdl, buffer);
    as_fonts = read_back(buffer);
    return ll_ret;
}

long n_powerprinter::of_capturewindow(std::uint32_t al_hwnd, long al_option) {
    return library("dwCaptureWindow").dwCaptureWindow(this_hdl, al_hwnd, al_option);
}

long n_powerprinter::of_setdefaultprinterport(const Text& as_port) {
    return library("dwSetDefaultPrinterPort").dwSetDefaultPrinterPort(this_hdl, as_port);
}

// Unlike every other entry, PRP_GetDC takes the print job number, not the object's handle.
long n_powerprinter::of_getprinterdc(long al_printjob) { return library("PRP_GetDC").PRP_GetDC(al_printjob); }

// The device-context number is converted to an unsigned 32-bit value before it reaches the
// library; the style flags and point size pass as given.
long n_powerprinter::of_setprinterfont(long al_pdc, const Text& as_fontname, long al_point, long al_bold,
                                       long al_italic, long al_underline, long al_strike) {
    return library("dwSetPrinterFont")
        .dwSetPrinterFont(this_hdl, static_cast<std::uint32_t>(al_pdc), as_fontname, al_point, al_bold, al_italic,
                          al_underline, al_strike);
}

long n_powerprinter::of_enumprinterdrivers(std::vector<driver_info_2>& as_di2, const Nullable<long>& al_max,
                                           std::int16_t& al_drivers) {
    // The same preparation as for jobs, but with blanks. For example, with al_max 2 and an array
    // of 4, elements 1 and 0 get five texts of 200 blanks, while elements 2 and 3 keep what they
    // held.
    if (!al_max.is_null()) {
        for (long i = std::min(al_max.value(), long(as_di2.size())); i >= 1; --i) {
            driver_info_2& d = as_di2[static_cast<size_t>(i - 1)];
            for (Text* t : {&d.pname, &d.penvironment, &d.pdriverpath, &d.pdatafile, &d.pconfigfile})
                *t = Text(blanks(200));
        }
    }
    long ll_ret = library("dwGetPrinterDrivers").dwGetPrinterDrivers(this_hdl, as_di2, al_max, al_drivers);
    // Every element the array holds after the call is read back, so elements left unprepared are
    // cut at their first NUL too.
    for (auto& d : as_di2) read_back_fields(d);
    return ll_ret;
}

}  // namespace tollmere
