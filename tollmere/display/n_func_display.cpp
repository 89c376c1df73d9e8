// n_func's customer displays, as hosts call them through gfunc: each routine hands the call to
// the customer display of the same context.
#include <cstdint>

#include "tollmere/display/customer_display.h"
#include "tollmere/frame/n_func.h"

namespace tollmere {

// A fresh CustomerDisplay is built from g_ for every call and dropped on return, so nothing
// carries over between calls except what the routines leave in g_'s globals. Start-up can set
// gs_custdisp to "NONE" or "COM5" and gi_hcomm to the library's port handle. It also reads
// gs_custdisp_type to pick the set-up and greeting, so it runs before the model's drivers are
// called.
void n_func::pos_f_init_cust() { CustomerDisplay(g_).pos_f_init_cust(); }

// A port that fails to open still takes every pause under kKeepPace, so this call lasts as long
// whether or not the display answers.
void n_func::of_custdisp_str(const Text& outputstr) { CustomerDisplay(g_).of_custdisp_str(outputstr); }

// The busy wait the drivers use between commands, with their port still open; the start-up
// greeting's kDelay steps come through it too.
void n_func::pos_f_delay(const Nullable<std::int32_t>& al_milliseconds) {
    CustomerDisplay(g_).pos_f_delay(al_milliseconds);
}

// The start-up greeting reads this result with value_or(""), so a NULL result counts as empty
// there; with alignment 2 two rows are padded to the same width and joined into one text.
Text n_func::pos_f_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen,
                            const Nullable<std::int16_t>& alignment) {
    return CustomerDisplay(g_).pos_f_xlen_str(oldstr, xlen, alignment);
}

void n_func::pos_f_custdisp_gy1011(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_gy1011(outputstr); }

void n_func::pos_f_custdisp_wincor(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_wincor(outputstr); }

void n_func::pos_f_cust_init() { CustomerDisplay(g_).pos_f_cust_init(); }

// The bool is handed up unchanged, so a host can tell whether the display took the call.
bool n_func::vg210a_display_init() { return CustomerDisplay(g_).vg210a_display_init(); }

bool n_func::of_displayer_hkvg201a(const Text& as_str, const Nullable<std::int16_t>& ii_row,
                                   const Nullable<std::int16_t>& ii_type) {
    return CustomerDisplay(g_).of_displayer_hkvg201a(as_str, ii_row, ii_type);
}

// Start-up's kWebPrimeConnect set-up calls this with the configured port, empty count and coin,
// and type "C".
void n_func::pos_f_displayer_digiwebprime(const Text& as_port, const Text& as_cnt, const Text& as_type,
                                          const Text& as_coin) {
    CustomerDisplay(g_).pos_f_displayer_digiwebprime(as_port, as_cnt, as_type, as_coin);
}

// Sends "~B~"; the MBI greeting runs this clear, then the cursor, the application name and about
// half a second's wait.
void n_func::pos_f_mbi_custdisp_init() { CustomerDisplay(g_).pos_f_mbi_custdisp_init(); }

// A row outside 0..1 or a column outside 0..14 becomes 0: row 3 with column 20 gives "~L00~". A
// NULL row or column still opens the port but sends nothing.
void n_func::pos_f_custdisp_line(const Nullable<std::int16_t>& ai_row, const Nullable<std::int16_t>& ai_colum) {
    CustomerDisplay(g_).pos_f_custdisp_line(ai_row, ai_colum);
}

void n_func::pos_f_mbi_custdisp(const Text& outputstr) { CustomerDisplay(g_).pos_f_mbi_custdisp(outputstr); }

// Right-aligned in eleven positions with the point as an extra byte: "12.5" has a point, so 12 - 4
// = 8 blanks go before its four bytes.
void n_func::pos_f_glky_custdisp(const Text& outputstr) { CustomerDisplay(g_).pos_f_glky_custdisp(outputstr); }

void n_func::pos_f_custdisp_ba63(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_ba63(outputstr); }

void n_func::pos_f_diy_custdisp(const Text& outputstr, const Nullable<bool>& ab_total) {
    CustomerDisplay(g_).pos_f_diy_custdisp(outputstr, ab_total);
}

void n_func::pos_f_sunkey_custdisp(const Text& outputstr) { CustomerDisplay(g_).pos_f_sunkey_custdisp(outputstr); }

void n_func::pos_f_custdisp_pd(const Text& as_info) { CustomerDisplay(g_).pos_f_custdisp_pd(as_info); }

void n_func::pos_f_custdisp_pd7220(const Nullable<std::int16_t>& ai_mode, const Text& as_info) {
    CustomerDisplay(g_).pos_f_custdisp_pd7220(ai_mode, as_info);
}

void n_func::pos_f_vfd8c_chinese(const Nullable<std::int16_t>& ai_mode) {
    CustomerDisplay(g_).pos_f_vfd8c_chinese(ai_mode);
}

void n_func::pos_f_custdisp_vfd8c(const Text& as_str) { CustomerDisplay(g_).pos_f_custdisp_vfd8c(as_str); }

void n_func::pos_f_displayer_314led(const Text& outputstr) { CustomerDisplay(g_).pos_f_displayer_314led(outputstr); }

void n_func::pos_f_sunkey_chinese(const Nullable<std::int16_t>& ai_mode, const Nullable<std::int16_t>& ai_status) {
    CustomerDisplay(g_).pos_f_sunkey_chinese(ai_mode, ai_status);
}

void n_func::of_displayer_ic851(const Text& as_output, const Nullable<std::int16_t>& ai_light) {
    CustomerDisplay(g_).of_displayer_ic851(as_output, ai_light);
}

void n_func::of_displayer_pdcd7110(const Nullable<std::int16_t>& ai_status, const Text& as_info) {
    CustomerDisplay(g_).of_displayer_pdcd7110(ai_status, as_info);
}

void n_func::pos_f_glky_lk822_custdisp(const Text& outputstr_1, const Text& outputstr_2, const Text& outputstr_3,
                                       const Text& outputstr_4) {
    CustomerDisplay(g_).pos_f_glky_lk822_custdisp(outputstr_1, outputstr_2, outputstr_3, outputstr_4);
}

void n_func::pos_f_custdisp(const Text& outputstr, const Text& as_desc, const Text& as_coin) {
    CustomerDisplay(g_).pos_f_custdisp(outputstr, as_desc, as_coin);
}

void n_func::pos_f_displayer_lanpos6000(const Text& as_outstring) {
    CustomerDisplay(g_).pos_f_displayer_lanpos6000(as_outstring);
}

void n_func::pos_f_displayer_wincor_ba63(const Text& as_str) {
    CustomerDisplay(g_).pos_f_displayer_wincor_ba63(as_str);
}

void n_func::pos_f_custdisp_ibm4610(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_ibm4610(outputstr); }

void n_func::of_displayer_ibmpos(const Text& as_row1, const Text& as_row2) {
    CustomerDisplay(g_).of_displayer_ibmpos(as_row1, as_row2);
}

void n_func::pos_f_custdisp_vfd202(const Text& as_str, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_vfd202(as_str, as_price);
}

void n_func::pos_f_custdisp_init_pd() { CustomerDisplay(g_).pos_f_custdisp_init_pd(); }

void n_func::pos_f_custdisp_pd5111(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_pd5111(outputstr); }

void n_func::pos_f_custdisp_pd5220(const Text& as_str, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_pd5220(as_str, as_price);
}

void n_func::pos_f_custdisp_pd100c(const Text& as_itemname, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_pd100c(as_itemname, as_price);
}

// Two STX set-up commands and a form-feed clear, each its own write.
void n_func::pos_f_custdisp_init_diyvfd220() { CustomerDisplay(g_).pos_f_custdisp_init_diyvfd220(); }

// Both texts go to line A after a form feed; an empty price sends no second line, while a NULL one
// is still sent.
void n_func::pos_f_custdisp_diyvfd220(const Text& as_str, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_diyvfd220(as_str, as_price);
}

void n_func::pos_f_custdisp_posiflex2101(const Text& as_str, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_posiflex2101(as_str, as_price);
}

void n_func::pos_f_custdisp_posiflex7000(const Text& as_str, const Text& as_price) {
    CustomerDisplay(g_).pos_f_custdisp_posiflex7000(as_str, as_price);
}

void n_func::pos_f_custdisp_posiflex100(const Text& as_str, const Nullable<std::int16_t>& as_stu) {
    CustomerDisplay(g_).pos_f_custdisp_posiflex100(as_str, as_stu);
}

void n_func::pos_f_custdisp_posiflex2200(const Text& outputstr) {
    CustomerDisplay(g_).pos_f_custdisp_posiflex2200(outputstr);
}

void n_func::pos_f_custdisp_abs(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_abs(outputstr); }

void n_func::pos_f_displayer_pd8000a(const Text& as_outstr, const Text& as_price) {
    CustomerDisplay(g_).pos_f_displayer_pd8000a(as_outstr, as_price);
}

void n_func::pos_f_displayer_wd202(const Text& as_outstr1, const Text& as_outstr2) {
    CustomerDisplay(g_).pos_f_displayer_wd202(as_outstr1, as_outstr2);
}

// Trimmed and mapped byte for byte: " 9a " becomes "9;" and then CR, with no ESC Q prefix.
void n_func::pos_f_custdisp_220s(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_220s(outputstr); }

// Unlike most drivers, a failed open or a refused write shows a message box here.
void n_func::pos_f_custdisp_hkvc108(const Text& outputstr) { CustomerDisplay(g_).pos_f_custdisp_hkvc108(outputstr); }

// Each code 0..9 goes out as the byte of that value, and anything else sends nothing. The two 8 ms
// pauses are taken either way, so the call's length does not depend on the codes.
void n_func::pos_f_custdisp_hkvc108_hz(const Nullable<std::int16_t>& ai_desc, const Nullable<std::int16_t>& ai_last,
                                       const Nullable<std::int16_t>& ai_coin) {
    CustomerDisplay(g_).pos_f_custdisp_hkvc108_hz(ai_desc, ai_last, ai_coin);
}

// A NULL string still makes one write of zero bytes, and a refused write shows a box.
void n_func::of_displayer_hkvc108_init(const Text& outputstr) {
    CustomerDisplay(g_).of_displayer_hkvc108_init(outputstr);
}

void n_func::of_displayer_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                   const Nullable<std::int16_t>& ai_currency) {
    CustomerDisplay(g_).of_displayer_diyvfd8c(as_str, ai_phase, ai_currency);
}

void n_func::pos_f_custdisp_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                     const Nullable<std::int16_t>& ai_currency) {
    CustomerDisplay(g_).pos_f_custdisp_diyvfd8c(as_str, ai_phase, ai_currency);
}

// The flag is not clamped for this model and the text is trimmed. -1 keeps number mode without a
// lamp command, 7 sends the text raw, and a value that is no number never opens the port.
void n_func::pos_f_displayer_cxd8(const Text& as_outstring, const Nullable<std::int16_t>& ai_opttype) {
    CustomerDisplay(g_).pos_f_displayer_cxd8(as_outstring, ai_opttype);
}

// The flag is clamped to 0..5, so 7 sends the text raw and -1 lights lamp 0.
void n_func::pos_f_displayer_zq8dl(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    CustomerDisplay(g_).pos_f_displayer_zq8dl(as_outstring, ai_flag);
}

void n_func::pos_f_displayer_led8n(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    CustomerDisplay(g_).pos_f_displayer_led8n(as_outstring, ai_flag);
}

void n_func::pos_f_displayer_gy1008l(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    CustomerDisplay(g_).pos_f_displayer_gy1008l(as_outstring, ai_flag);
}

// This model clears before raw text and pauses a full second between commands.
void n_func::of_displayer_zq8dlii(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    CustomerDisplay(g_).of_displayer_zq8dlii(as_outstring, ai_flag);
}

}  // namespace tollmere
