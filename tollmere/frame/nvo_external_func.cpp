/*
 * Gives each declared external entry a method that forwards its arguments to the entry reached
 * through the shared Platform, or calls a kernel function directly, and returns the entry's
 * result. A string passed by reference is copied into a NUL-terminated buffer, the entry may write
 * into it, and the caller's string is then rebuilt from that buffer. Records such as the DCB
 * travel as byte images that are written back after the call. An entry whose library pointer on
 * the platform is null throws BindFailure before the library is touched.
 */
#include "tollmere/frame/nvo_external_func.h"

#include <algorithm>
#include <vector>

#include "tollmere/frame/globals.h"
#include "tollmere/system/comm_state.h"
#include "tollmere/system/directory.h"
#include "tollmere/system/machine_identity.h"

namespace tollmere {

namespace {

// A string passed by reference is the caller's buffer: its bytes and a NUL. The entry may
// write that much; the variable's new text runs to the first NUL.
std::vector<char> buffer_of(const std::string& text) {
    // Holds one byte more than the text, so an entry that fills the text's length still ends on a
    // NUL.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

// Bytes after the first NUL are dropped, so a name shorter than the buffer shortens the caller's
// string.
std::string text_of(const std::vector<char>& buffer) { return std::string(buffer.data()); }

// A library this machine lacks fails every call into it before anything runs.
template <typename Library>
Library& bound(const std::unique_ptr<Library>& library, const char* file, const char* entry) {
    // Checked on every call, not once at construction, so a library present on the platform can be
    // used while another is missing.
    if (!library) throw BindFailure(file, entry);
    return *library;
}

}  // namespace

// Delegates with the platform built from the environment; a null result is refused by the other
// constructor.
nvo_external_func::nvo_external_func(Globals& globals)
    : nvo_external_func(globals, std::shared_ptr<Platform>(Platform::from_environment())) {}

nvo_external_func::nvo_external_func(Globals& globals, std::shared_ptr<Platform> platform)
    : globals_(globals), platform_(std::move(platform)) {
    // Every method dereferences platform_ without checking, so a null platform is refused here.
    if (!platform_) throw NullObjectFailure("platform of nvo_external_func");
}

nvo_external_func::~nvo_external_func() = default;

// The host-only entries in the header call this, so each fails the same way a missing library
// does.
void nvo_external_func::unbound(const char* library, const char* entry) { throw BindFailure(library, entry); }

// kernel32.dll

std::int16_t nvo_external_func::globaladdatom(std::string& lpstring) {
    auto buffer = buffer_of(lpstring);
    const std::int16_t atom = platform_->atoms.GlobalAddAtomA(buffer.data());
    // The caller's string takes back whatever text the entry left in the buffer.
    lpstring = text_of(buffer);
    return atom;
}

std::int16_t nvo_external_func::globaldeleteatom(std::int16_t natom) {
    // The atom is passed through as is; no buffer is involved.
    return platform_->atoms.GlobalDeleteAtom(natom);
}

std::int16_t nvo_external_func::globalfindatom(std::string& lpstring) {
    auto buffer = buffer_of(lpstring);
    const std::int16_t atom = platform_->atoms.GlobalFindAtomA(buffer.data());
    lpstring = text_of(buffer);
    return atom;
}

std::uint32_t nvo_external_func::createdirectory(std::string& lppathname,
                                                 s_security_attributes& /*lpsecurityattributes*/) {
    auto buffer = buffer_of(lppathname);
    // The security attributes record is ignored; the entry always gets nullptr.
    const bool made = CreateDirectoryA(buffer.data(), nullptr);
    lppathname = text_of(buffer);
    // The kernel's bool becomes 1 or 0 for the declared unsigned result.
    return made ? 1 : 0;
}

bool nvo_external_func::getcomputername(std::string& lpbuffer, std::uint32_t& nsize) {
    auto buffer = buffer_of(lpbuffer);
    // The entry may write no more than the buffer holds, whatever size the caller claims.
    std::uint32_t size = std::min<std::uint32_t>(nsize, static_cast<std::uint32_t>(buffer.size()));
    // For 255 spaces and nsize 255 the buffer holds 256 bytes and size starts at 255; on return
    // size is whatever the entry set.
    const bool ok = GetComputerNameA(buffer.data(), &size);
    nsize = size;
    lpbuffer = text_of(buffer);
    return ok;
}

std::uint32_t nvo_external_func::setlocaltime(s_systemtime& lpsystemtime) {
    // The record's image is the 16-byte SYSTEMTIME, member for member.
    const SystemTime image{lpsystemtime.wyear,   lpsystemtime.wmonth,  lpsystemtime.wdayofweek,
                           lpsystemtime.wday,    lpsystemtime.whour,   lpsystemtime.wminute,
                           lpsystemtime.wsecond, lpsystemtime.wmilliseconds};
    // Only the eight members copied above reach the entry; the record itself is not changed.
    return platform_->clock.SetLocalTime(&image) ? 1 : 0;
}

std::int32_t nvo_external_func::createfilea(std::string& lpszname, std::int32_t fdwaccess, std::int32_t fdwsharemode,
                                            std::int32_t /*lpsa*/, std::int32_t fdwcreate,
                                            std::int32_t fdwattrsandflags, std::int32_t htemplatefile) {
    auto buffer = buffer_of(lpszname);
    // The security argument is dropped and nullptr passed; the other numbers are reinterpreted as
    // unsigned for the entry.
    const Handle handle = platform_->ports.CreateFileA(
        buffer.data(), static_cast<std::uint32_t>(fdwaccess), static_cast<std::uint32_t>(fdwsharemode), nullptr,
        static_cast<std::uint32_t>(fdwcreate), static_cast<std::uint32_t>(fdwattrsandflags), htemplatefile);
    // The handle comes back as the signed 32-bit value the caller declared.
    lpszname = text_of(buffer);
    return handle;
}

std::uint32_t nvo_external_func::writefile(std::uint32_t hfile, std::string& lpbuffer,
                                           std::uint32_t nnumberofbytestowrite,
                                           std::uint32_t& lpnumberofbyteswritten,
                                           retail_s_overlapped& /*lpoverlapped*/) {
    const auto buffer = buffer_of(lpbuffer);
    // The size includes the buffer's NUL, so for "abc" with a count of 10 the four bytes
    // 'a','b','c',NUL are written.
    return write_bytes(hfile, buffer.data(), buffer.size(), nnumberofbytestowrite, lpnumberofbyteswritten);
}

std::uint32_t nvo_external_func::write_bytes(std::uint32_t hfile, const void* variable, std::size_t size,
                                             std::uint32_t count, std::uint32_t& written) {
    // Never past the end of the caller's variable.
    const auto bounded = static_cast<std::uint32_t>(std::min<std::size_t>(count, size));
    // Starts at 0 so written is defined even when the entry fails without setting it.
    std::uint32_t done = 0;
    // The overlapped record is never used; writes are always passed nullptr.
    const bool ok = platform_->ports.WriteFile(static_cast<Handle>(hfile), variable, bounded, &done, nullptr);
    written = done;
    return ok ? 1 : 0;
}

bool nvo_external_func::closehandle(std::int32_t hobject) { return platform_->ports.CloseHandle(hobject); }

bool nvo_external_func::buildcommdcba(std::string& lpdef, retail_s_dcb& lpdcb) {
    auto buffer = buffer_of(lpdef);
    auto image = lpdcb.image();
    // The entry fills the image, not the record; read_image after the call is what carries its
    // values into lpdcb.
    const bool ok = BuildCommDCBA(buffer.data(), image.data());
    lpdcb.read_image(image);
    lpdef = text_of(buffer);
    return ok;
}

// A code above 0x7FFFFFFF comes back negative after this cast.
std::int32_t nvo_external_func::getlasterror() { return static_cast<std::int32_t>(GetLastError()); }

bool nvo_external_func::setcommstate(std::uint32_t hfile, retail_s_dcb& lpdcb) {
    auto image = lpdcb.image();
    // The port table goes with the handle so the call reaches the platform's port for hfile.
    const bool ok = SetCommState(platform_->ports, static_cast<Handle>(hfile), image.data());
    lpdcb.read_image(image);
    return ok;
}

bool nvo_external_func::getcommstate(std::uint32_t hfile, retail_s_dcb& lpdcb) {
    auto image = lpdcb.image();
    const bool ok = GetCommState(platform_->ports, static_cast<Handle>(hfile), image.data());
    // The image is read back even when the entry fails, so lpdcb holds what the entry left in it.
    lpdcb.read_image(image);
    return ok;
}

// advapi32.dll

std::int32_t nvo_external_func::getusernamea(std::string& username, std::uint32_t& bufferlength) {
    auto buffer = buffer_of(username);
    // As in getcomputername, the size handed over is capped at the buffer's bytes, NUL included.
    std::uint32_t size = std::min<std::uint32_t>(bufferlength, static_cast<std::uint32_t>(buffer.size()));
    const bool ok = GetUserNameA(buffer.data(), &size);
    bufferlength = size;
    username = text_of(buffer);
    return ok ? 1 : 0;
}

// runwait.dll

std::uint16_t nvo_external_func::runwait(const std::string& command, std::uint16_t style) {
    // The name passed to BindFailure is the library's export as written; c_str stays valid for the
    // whole call.
    return bound(platform_->runwait, "runwait.dll", "RunWait").RunWait(command.c_str(), style);
}

// api_com.dll

bool nvo_external_func::com_init(std::int16_t com, std::int16_t baud) {
    return bound(platform_->api_com, "api_com.dll", "com_init").com_init(com, baud);
}

bool nvo_external_func::com_send(const std::string& buf, std::int32_t lens) {
    auto& helper = bound(platform_->api_com, "api_com.dll", "com_send");
    // The library reads `lens` bytes from the text's address: its bytes, then NULs.
    std::vector<char> bytes(buf.begin(), buf.end());
    // For "AB" with lens 5 the bytes are 'A','B',0,0,0; with lens 0 or below, or a text at least
    // lens long, the bytes are left as they are.
    if (lens > 0 && bytes.size() < static_cast<std::size_t>(lens)) bytes.resize(static_cast<std::size_t>(lens), '\0');
    // lens goes to the library unchanged, even when it is below zero.
    return helper.com_send(bytes.data(), lens);
}

bool nvo_external_func::com_rest() { return bound(platform_->api_com, "api_com.dll", "com_rest").com_rest(); }

// adrawerdll.dll

void nvo_external_func::initmbdrawer(std::int16_t itype) {
    bound(platform_->adrawerdll, "adrawerdll.dll", "initmbdrawer").initmbdrawer(itype);
}

void nvo_external_func::openmbdrawer(std::int16_t itype) {
    bound(platform_->adrawerdll, "adrawerdll.dll", "openmbdrawer").openmbdrawer(itype);
}

// qxdll.dll

std::int16_t nvo_external_func::opend(std::int32_t t1, std::int32_t t2, std::int32_t port) {
    return bound(platform_->qxdll, "qxdll.dll", "opend").opend(t1, t2, port);
}

// HSDisplay.dll

bool nvo_external_func::hsopendcomm(std::int16_t nport, std::int16_t nparity) {
    return bound(platform_->hsdisplay, "HSDisplay.dll", "HSOpenDComm").HSOpenDComm(nport, nparity);
}

bool nvo_external_func::vg210a_init() {
    return bound(platform_->hsdisplay, "HSDisplay.dll", "VG210A_Init").VG210A_Init();
}

bool nvo_external_func::vg210a_cls() { return bound(platform_->hsdisplay, "HSDisplay.dll", "VG210A_Cls").VG210A_Cls(); }

bool nvo_external_func::vg210a_display(std::int16_t nlines, const std::string& pstr, std::int16_t nlength) {
    // nlength is passed unchanged and is not checked against the text's length.
    return bound(platform_->hsdisplay, "HSDisplay.dll", "VG210A_Display").VG210A_Display(nlines, pstr.c_str(), nlength);
}

// Vfd.dll

std::int16_t nvo_external_func::vopenport(const std::string& cport) {
    return bound(platform_->vfd, "Vfd.dll", "VOpenPort").VOpenPort(cport.c_str());
}

void nvo_external_func::vprintstring(std::int16_t hcomm, const std::string& sstr) {
    bound(platform_->vfd, "Vfd.dll", "VPrintString").VPrintString(hcomm, sstr.c_str());
}

// WebPrime.dll

std::int32_t nvo_external_func::connectlcd() {
    // Each WebPrime entry is named to BindFailure by its export name as spelled, with its prefix
    // and suffix.
    return bound(platform_->webprime, "WebPrime.dll", "_ConnectLCD@0").ConnectLCD();
}

std::int32_t nvo_external_func::disconnectlcd() {
    return bound(platform_->webprime, "WebPrime.dll", "_DisConnectLCD@0").DisConnectLCD();
}

std::int32_t nvo_external_func::setbl(std::int16_t val) {
    return bound(platform_->webprime, "WebPrime.dll", "_SetBL@4").SetBL(val);
}

std::int32_t nvo_external_func::senddatatolcd(const std::string& strl1, const std::string& strl2,
                                              const std::string& strl3, const std::string& strl4,
                                              const std::string& strl5, const std::string& strl6) {
    // The six pointers stay valid until SendDataToLCD returns, because the strings are the
    // caller's.
    return bound(platform_->webprime, "WebPrime.dll", "_SendDataToLCD@24")
        .SendDataToLCD(strl1.c_str(), strl2.c_str(), strl3.c_str(), strl4.c_str(), strl5.c_str(), strl6.c_str());
}

// GetPY.dll

void nvo_external_func::getpy(std::string& str, std::int16_t sel) {
    // Bound before the buffer is built, so a missing library fails before the string is copied.
    auto& library = bound(platform_->getpy, "GetPY.dll", "getpy");
    auto buffer = buffer_of(str);
    library.getpy(buffer.data(), sel);
    // The conversion's result replaces str up to the first NUL the entry left.
    str = text_of(buffer);
}

}  // namespace tollmere
