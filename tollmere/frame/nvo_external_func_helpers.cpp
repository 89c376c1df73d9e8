// The binding object's helper functions for hosts: remembering a window, the user and computer
// names, setting the clock and making a directory.
#include "tollmere/frame/nvo_external_func.h"

namespace tollmere {

std::int16_t nvo_external_func::of_setwindow(window* wa_window, mdiclient* a_mdi) {
    // The window is only remembered; no method shown reads it.
    iw_window = wa_window;
    i_mdi = a_mdi;
    // Marks the window as an MDI frame; the one-argument overload clears this flag but leaves
    // i_mdi as it was.
    ib_mdi = true;
    return 1;
}

std::int16_t nvo_external_func::of_setwindow(window* wa_window) {
    iw_window = wa_window;
    ib_mdi = false;
    return 1;
}

std::string nvo_external_func::of_getusername() {
    // 250 spaces make a 251-byte buffer; if the entry writes nothing, the spaces come back
    // unchanged.
    std::string ls_username(250, ' ');
    std::uint32_t bufferlength = 250;
    // The result of the call is not checked and the length written back is not used.
    getusernamea(ls_username, bufferlength);
    return ls_username;
}

std::string nvo_external_func::of_getcomputername() {
    std::string ls_computername(255, ' ');
    std::uint32_t bufferlength = 255;
    getcomputername(ls_computername, bufferlength);
    return ls_computername;
}

bool nvo_external_func::of_settime(const DateTime& adt_datetime) {
    // Only year to second are set here; the day of the week and the milliseconds keep whatever
    // s_systemtime holds by default.
    s_systemtime lsystemtime;
    lsystemtime.wyear = static_cast<std::uint16_t>(adt_datetime.year());
    lsystemtime.wmonth = static_cast<std::uint16_t>(adt_datetime.month());
    lsystemtime.wday = static_cast<std::uint16_t>(adt_datetime.day());
    lsystemtime.whour = static_cast<std::uint16_t>(adt_datetime.hour());
    lsystemtime.wminute = static_cast<std::uint16_t>(adt_datetime.minute());
    lsystemtime.wsecond = static_cast<std::uint16_t>(adt_datetime.second());
    return setlocaltime(lsystemtime) != 0;
}

std::int16_t nvo_external_func::of_newdir(const std::string& as_path) {
    s_security_attributes s_att;
    // Copied because createdirectory takes its path by non-const reference and may rewrite it.
    std::string path = as_path;
    // createdirectory returns only 0 or 1, so the mask leaves the value as it is.
    return static_cast<std::int16_t>(createdirectory(path, s_att) & 0xFFFF);
}

}  // namespace tollmere
