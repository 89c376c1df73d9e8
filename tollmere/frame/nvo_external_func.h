// nvo_external_func, the binding object (the global gefunc): the one place where the library
// reaches the kernel's entries and the outside device libraries. Each declaration is a method
// under its declared name that forwards its arguments unchanged to the stand-in entry and
// returns the entry's result: records travel as their byte images, strings by reference come
// back up to their first NUL. An entry whose library this machine lacks, and every entry
// declared only for hosts and never bound here, ends the calling routine with BindFailure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "tollmere/base/datetime.h"
#include "tollmere/base/failure.h"
#include "tollmere/layouts/retail_s_dcb.h"
#include "tollmere/layouts/retail_s_overlapped.h"
#include "tollmere/layouts/s_filetime.h"
#include "tollmere/layouts/s_process.h"
#include "tollmere/layouts/s_security_attributes.h"
#include "tollmere/layouts/s_systemtime.h"
#include "tollmere/layouts/str_notifyicondata.h"
#include "tollmere/system/platform.h"

namespace tollmere {

class Globals;
class window;     // the runtime's window, remembered and never used here
class mdiclient;  // the runtime's MDI client control, likewise

class nvo_external_func {
public:
    // On the machine's own platform (devices from $TOLLMERE_DEVICES, the real clock).
    explicit nvo_external_func(Globals& globals);
    // On a platform handed in (tests, hosts with their own device map).
    nvo_external_func(Globals& globals, std::shared_ptr<Platform> platform);
    ~nvo_external_func();

    Platform& platform() { return *platform_; }

    // Instance variables, at their declared values.
    bool ib_mdi = false;
    mdiclient* i_mdi = nullptr;
    window* iw_window = nullptr;
    std::string ls_bitmap;
    std::uint32_t iul_hbitmap = 0;
    std::uint32_t iul_hmdi = 0;
    std::uint32_t iul_dcmdi = 0;
    std::uint32_t iul_hdcmem = 0;
    bool ib_center = false;
    bool ib_resize = true;
    std::int16_t ii_titlebarheight = 200;

    // kernel32.dll
    std::int16_t globaladdatom(std::string& lpstring);
    std::int16_t globaldeleteatom(std::int16_t natom);
    std::int16_t globalfindatom(std::string& lpstring);
    std::uint32_t createdirectory(std::string& lppathname, s_security_attributes& lpsecurityattributes);
    bool getcomputername(std::string& lpbuffer, std::uint32_t& nsize);
    std::uint32_t setlocaltime(s_systemtime& lpsystemtime);
    std::int32_t createfilea(std::string& lpszname, std::int32_t fdwaccess, std::int32_t fdwsharemode,
                             std::int32_t lpsa, std::int32_t fdwcreate, std::int32_t fdwattrsandflags,
                             std::int32_t htemplatefile);
    // The buffer is any variable by reference: a text (its bytes and NUL) or a number (its
    // little-endian bytes, so with a count of 1 the low byte of the number goes out). A count
    // beyond the variable's bytes writes only the bytes it has.
    std::uint32_t writefile(std::uint32_t hfile, std::string& lpbuffer, std::uint32_t nnumberofbytestowrite,
                            std::uint32_t& lpnumberofbyteswritten, retail_s_overlapped& lpoverlapped);
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    std::uint32_t writefile(std::uint32_t hfile, Number& lpbuffer, std::uint32_t nnumberofbytestowrite,
                            std::uint32_t& lpnumberofbyteswritten, retail_s_overlapped& /*lpoverlapped*/) {
        return write_bytes(hfile, &lpbuffer, sizeof(Number), nnumberofbytestowrite, lpnumberofbyteswritten);
    }
    bool closehandle(std::int32_t hobject);
    bool buildcommdcba(std::string& lpdef, retail_s_dcb& lpdcb);
    std::int32_t getlasterror();
    bool setcommstate(std::uint32_t hfile, retail_s_dcb& lpdcb);
    bool getcommstate(std::uint32_t hfile, retail_s_dcb& lpdcb);

    // advapi32.dll
    std::int32_t getusernamea(std::string& username, std::uint32_t& bufferlength);

    // runwait.dll
    std::uint16_t runwait(const std::string& command, std::uint16_t style);

    // api_com.dll
    bool com_init(std::int16_t com, std::int16_t baud);
    bool com_send(const std::string& buf, std::int32_t lens);
    bool com_rest();

    // adrawerdll.dll
    void initmbdrawer(std::int16_t itype);
    void openmbdrawer(std::int16_t itype);

    // qxdll.dll
    std::int16_t opend(std::int32_t t1, std::int32_t t2, std::int32_t port);

    // HSDisplay.dll
    bool hsopendcomm(std::int16_t nport, std::int16_t nparity);
    bool vg210a_init();
    bool vg210a_cls();
    bool vg210a_display(std::int16_t nlines, const std::string& pstr, std::int16_t nlength);

    // Vfd.dll
    std::int16_t vopenport(const std::string& cport);
    void vprintstring(std::int16_t hcomm, const std::string& sstr);

    // WebPrime.dll
    std::int32_t connectlcd();
    std::int32_t disconnectlcd();
    std::int32_t setbl(std::int16_t val);
    std::int32_t senddatatolcd(const std::string& strl1, const std::string& strl2, const std::string& strl3,
                               const std::string& strl4, const std::string& strl5, const std::string& strl6);

    // GetPY.dll
    void getpy(std::string& str, std::int16_t sel);

    // Declared for hosts and never bound on this platform: each ends the calling routine as
    // an entry that cannot be bound does, whatever it is passed.
    // user32.dll
    template <typename... A> std::int32_t releasedc(A&&...) { unbound("user32.dll", "ReleaseDC"); }
    template <typename... A> std::uint32_t getdc(A&&...) { unbound("user32.dll", "GetDC"); }
    template <typename... A> bool drawicon(A&&...) { unbound("user32.dll", "DrawIcon"); }
    template <typename... A> bool drawiconex(A&&...) { unbound("user32.dll", "DrawIconEx"); }
    template <typename... A> std::uint32_t loadicona(A&&...) { unbound("user32.dll", "LoadIconA"); }
    template <typename... A> bool setcursorpos(A&&...) { unbound("user32.dll", "SetCursorPos"); }
    template <typename... A> bool releasecapture(A&&...) { unbound("user32.dll", "ReleaseCapture"); }
    template <typename... A> std::uint32_t setcapture(A&&...) { unbound("user32.dll", "SetCapture"); }
    template <typename... A> void keybd_event(A&&...) { unbound("user32.dll", "keybd_event"); }
    template <typename... A> std::int32_t setwindowlonga(A&&...) { unbound("user32.dll", "SetWindowLongA"); }
    template <typename... A> std::int32_t getwindowlong(A&&...) { unbound("user32.dll", "GetWindowLongA"); }
    template <typename... A> bool setwindowpos(A&&...) { unbound("user32.dll", "SetWindowPos"); }
    template <typename... A> std::uint32_t findwindowa(A&&...) { unbound("user32.dll", "FindWindowA"); }
    template <typename... A> std::uint32_t findwindowex(A&&...) { unbound("user32.dll", "FindWindowExA"); }
    template <typename... A> bool showwindow(A&&...) { unbound("user32.dll", "ShowWindow"); }
    template <typename... A> std::uint32_t findwindow(A&&...) { unbound("user32.dll", "FindWindowA"); }
    template <typename... A> std::int32_t getmenustringa(A&&...) { unbound("user32.dll", "GetMenuStringA"); }
    template <typename... A> std::uint32_t loadimagea(A&&...) { unbound("user32.dll", "LoadImageA"); }
    template <typename... A> std::int16_t getkeystate(A&&...) { unbound("user32.dll", "GetKeyState"); }
    // gdi32.dll
    template <typename... A> std::uint32_t selectobject(A&&...) { unbound("gdi32.dll", "SelectObject"); }
    template <typename... A> bool bitblt(A&&...) { unbound("gdi32.dll", "BitBlt"); }
    template <typename... A> std::uint32_t createcompatibledc(A&&...) { unbound("gdi32.dll", "CreateCompatibleDC"); }
    template <typename... A> bool deleteobject(A&&...) { unbound("gdi32.dll", "DeleteObject"); }
    template <typename... A> bool stretchblt(A&&...) { unbound("gdi32.dll", "StretchBlt"); }
    // shell32.dll
    template <typename... A> std::uint32_t shellexecutea(A&&...) { unbound("shell32.dll", "ShellExecuteA"); }
    // winmm.dll
    template <typename... A> bool mciexecute(A&&...) { unbound("winmm.dll", "mciExecute"); }
    template <typename... A> std::int32_t mcisendstringa(A&&...) { unbound("winmm.dll", "mciSendStringA"); }
    template <typename... A> bool sndplaysounda(A&&...) { unbound("winmm.dll", "sndPlaySoundA"); }
    template <typename... A> std::uint32_t waveoutgetnumdevs(A&&...) { unbound("winmm.dll", "waveOutGetNumDevs"); }
    // kernel32.dll
    template <typename... A> bool copyfilea(A&&...) { unbound("kernel32.dll", "CopyFileA"); }
    template <typename... A> bool deletefilea(A&&...) { unbound("kernel32.dll", "DeleteFileA"); }
    template <typename... A> bool setfileattributesa(A&&...) { unbound("kernel32.dll", "SetFileAttributesA"); }
    template <typename... A> bool createdirectorya(A&&...) { unbound("kernel32.dll", "CreateDirectoryA"); }
    template <typename... A> bool setcurrentdirectorya(A&&...) { unbound("kernel32.dll", "SetCurrentDirectoryA"); }
    template <typename... A> std::uint32_t getcurrentdirectorya(A&&...) { unbound("kernel32.dll", "GetCurrentDirectoryA"); }
    template <typename... A> std::uint32_t getmodulefilenamea(A&&...) { unbound("kernel32.dll", "GetModuleFileNameA"); }
    template <typename... A> std::uint32_t gettemppatha(A&&...) { unbound("kernel32.dll", "GetTempPathA"); }
    template <typename... A> void sleep(A&&...) { unbound("kernel32.dll", "Sleep"); }
    template <typename... A> bool getfiletime(A&&...) { unbound("kernel32.dll", "GetFileTime"); }
    // The second WriteFile (a 1024-character buffer and a plain long last argument).
    std::uint32_t writefile(std::uint32_t, char (&)[1024], std::uint32_t, std::uint32_t&, std::int32_t) {
        unbound("kernel32.dll", "WriteFile");
    }
    template <typename... A> std::uint32_t createtoolhelp32snapshot(A&&...) { unbound("kernel32.dll", "CreateToolhelp32Snapshot"); }
    template <typename... A> bool process32first(A&&...) { unbound("kernel32.dll", "Process32First"); }
    template <typename... A> bool process32next(A&&...) { unbound("kernel32.dll", "Process32Next"); }
    // psapi.dll
    template <typename... A> bool enumprocesses(A&&...) { unbound("psapi.dll", "EnumProcesses"); }
    // rsrc32.dll
    template <typename... A> std::int32_t getfreeresources(A&&...) { unbound("rsrc32.dll", "_MyGetFreeSystemResources32@4"); }
    // portset.dll (com_init without arguments is this library's, not the serial helper's)
    template <typename... A> std::int32_t com_open(A&&...) { unbound("portset.dll", "com_open"); }
    std::int32_t com_init() { unbound("portset.dll", "com_init"); }
    template <typename... A> std::int32_t com_clear(A&&...) { unbound("portset.dll", "com_clear"); }
    template <typename... A> std::int32_t com_close(A&&...) { unbound("portset.dll", "com_close"); }
    template <typename... A> std::int32_t com_sends(A&&...) { unbound("portset.dll", "com_sends"); }
    // adrawerdll.dll
    template <typename... A> std::int32_t checkmbdrawerstatus(A&&...) { unbound("adrawerdll.dll", "checkmbdrawerstatus"); }
    // qxdll.dll
    template <typename... A> std::int32_t posi(A&&...) { unbound("qxdll.dll", "posi"); }
    // HSDisplay.dll
    template <typename... A> bool hsclosedcomm(A&&...) { unbound("HSDisplay.dll", "HSCloseDComm"); }
    template <typename... A> bool hssendstr(A&&...) { unbound("HSDisplay.dll", "HSSendStr"); }
    template <typename... A> bool vc110_init(A&&...) { unbound("HSDisplay.dll", "VC110_Init"); }
    template <typename... A> bool vc110_cls(A&&...) { unbound("HSDisplay.dll", "VC110_Cls"); }
    template <typename... A> bool vc110_display(A&&...) { unbound("HSDisplay.dll", "VC110_Display"); }
    template <typename... A> bool vg210a_linecls(A&&...) { unbound("HSDisplay.dll", "VG210A_LineCls"); }
    template <typename... A> bool vg210a_displayright(A&&...) { unbound("HSDisplay.dll", "VG210A_DisplayRight"); }
    template <typename... A> bool vg210a_setdimming(A&&...) { unbound("HSDisplay.dll", "VG210A_SetDimming"); }
    // Vfd.dll
    template <typename... A> std::int16_t vcloseport(A&&...) { unbound("Vfd.dll", "VClosePort"); }
    // QueryPY.dll
    template <typename... A> void zkquerypy(A&&...) { unbound("QueryPY.dll", "zkquerypy"); }
    // cs.dll
    template <typename... A> std::int32_t f2(A&&...) { unbound("cs.dll", "f2"); }
    template <typename... A> std::int32_t f1(A&&...) { unbound("cs.dll", "f1"); }
    template <typename... A> std::int32_t fx(A&&...) { unbound("cs.dll", "fx"); }
    // BYNetPrn.dll
    template <typename... A> std::int32_t netgetprinterip(A&&...) { unbound("BYNetPrn.dll", "netgetprinterip"); }

    // Helper functions called by hosts; nothing in this library calls them.
    std::int16_t of_setwindow(window* wa_window, mdiclient* a_mdi);
    std::int16_t of_setwindow(window* wa_window);
    std::string of_getusername();
    std::string of_getcomputername();
    bool of_settime(const DateTime& adt_datetime);
    std::int16_t of_newdir(const std::string& as_path);

private:
    [[noreturn]] static void unbound(const char* library, const char* entry);
    std::uint32_t write_bytes(std::uint32_t hfile, const void* variable, std::size_t size, std::uint32_t count,
                              std::uint32_t& written);

    Globals& globals_;
    std::shared_ptr<Platform> platform_;
};

}  // namespace tollmere
