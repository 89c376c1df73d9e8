// The customer displays: the start-up of the configured model and one driver routine per
// model. No routine reports to its caller: a display that cannot be reached gets nothing and
// one stderr line says so, and only the drivers named so show a message box. Every driver acts only while gvar.gs_custdisp,
// upper-cased, begins with "COM", unless its comment says otherwise. The object holds nothing
// but its context: the state (port setting, model, held handle) is gvar's. The start-up reaches
// only its models' set-up and greeting; hosts call the drivers through gfunc, which is a
// CustomerDisplay of its own context. So the class is declared here, beside n_func, and defined
// in tollmere/display/: a host that calls a driver links the display folder (libtollmere.so
// holds it), and frame links nothing above itself.
#pragma once

#include <cstdint>

#include "tollmere/base/nullable.h"

namespace tollmere {

class Globals;

class CustomerDisplay {
public:
    explicit CustomerDisplay(Globals& g) : g_(g) {}

    // Start-up of the configured display: its port set up by model, then its greeting
    // (display_startup.cpp, reading the model table of display_models.h).
    void pos_f_init_cust();
    // Helpers shared by the drivers (display_helpers.cpp).
    void of_custdisp_str(const Text& outputstr);  // one byte per write, "print_time" pause after each
    void pos_f_delay(const Nullable<std::int32_t>& al_milliseconds);  // gfunc's of_delay
    // Padded with blanks to xlen bytes as of_xlen_str pads: 3 right, 2 centred, else left.
    Text pos_f_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen,
                        const Nullable<std::int16_t>& alignment);
    void pos_f_custdisp_gy1011(const Text& outputstr);  // does nothing, whatever the port
    // Starts BA63.PIF of gvar.gs_apppath with the trimmed text; "程序BA63.PIF未找到" without it.
    void pos_f_custdisp_wincor(const Text& outputstr);
    void pos_f_cust_init();  // FF 07 as one line into the device file "cdisplay"; no port
    // Vendor display libraries (no port gate; vendor_displays.cpp).
    bool vg210a_display_init();
    bool of_displayer_hkvg201a(const Text& as_str, const Nullable<std::int16_t>& ii_row,
                               const Nullable<std::int16_t>& ii_type);
    void pos_f_displayer_digiwebprime(const Text& as_port, const Text& as_cnt, const Text& as_type,
                                      const Text& as_coin);
    // MBI-2406G text protocol (mbi_display.cpp).
    void pos_f_mbi_custdisp_init();
    void pos_f_custdisp_line(const Nullable<std::int16_t>& ai_row, const Nullable<std::int16_t>& ai_colum);
    void pos_f_mbi_custdisp(const Text& outputstr);
    // DSP-811 amount line (dsp811_display.cpp).
    void pos_f_glky_custdisp(const Text& outputstr);
    // WINCOR BA63: port set-up, then clear, home and the text right-aligned in 20 columns
    // (ba63_display.cpp).
    void pos_f_custdisp_ba63(const Text& outputstr);
    // Through the serial helper library, the port the start-up's com_init opened
    // (serial_amount_displays.cpp, serial_lamp_displays.cpp).
    void pos_f_diy_custdisp(const Text& outputstr, const Nullable<bool>& ab_total);
    void pos_f_sunkey_custdisp(const Text& outputstr);
    void pos_f_custdisp_pd(const Text& as_info);
    void pos_f_custdisp_pd7220(const Nullable<std::int16_t>& ai_mode, const Text& as_info);
    void pos_f_vfd8c_chinese(const Nullable<std::int16_t>& ai_mode);  // no port gate
    void pos_f_custdisp_vfd8c(const Text& as_str);                    // no port gate
    void pos_f_displayer_314led(const Text& outputstr);
    void pos_f_sunkey_chinese(const Nullable<std::int16_t>& ai_mode, const Nullable<std::int16_t>& ai_status);
    void of_displayer_ic851(const Text& as_output, const Nullable<std::int16_t>& ai_light);
    void of_displayer_pdcd7110(const Nullable<std::int16_t>& ai_status, const Text& as_info);

    // The direct drivers. Each opens the display port of gvar.gs_custdisp for its call only,
    // when the name begins with "COM", writes its model's commands with the model's pauses and
    // closes it; a port that cannot be opened gets nothing. Only the PD-series initialiser keeps
    // its port, in gvar.gl_cust_handle.
    // Whole texts in one write: DSP-LK822 four lines, IBM SureOne 20 columns behind a "TOT:" or
    // "CHG:" label, LanPos 6000 the trimmed bytes (text_displays.cpp).
    void pos_f_glky_lk822_custdisp(const Text& outputstr_1, const Text& outputstr_2, const Text& outputstr_3,
                                   const Text& outputstr_4);
    void pos_f_custdisp(const Text& outputstr, const Text& as_desc, const Text& as_coin);
    void pos_f_displayer_lanpos6000(const Text& as_outstring);
    // Byte-paced, through of_custdisp_str: WINCOR BA63 (its line set up first) and IBM 4610,
    // the text right-aligned in 20 columns (byte_paced_displays.cpp).
    void pos_f_displayer_wincor_ba63(const Text& as_str);
    void pos_f_custdisp_ibm4610(const Text& outputstr);
    // IBM POS two rows of 20 columns, 50 ms apart (raw when the second row is empty); VFD-202
    // (two_row_displays.cpp).
    void of_displayer_ibmpos(const Text& as_row1, const Text& as_row2);
    void pos_f_custdisp_vfd202(const Text& as_str, const Text& as_price);
    // PD series: the initialiser keeps its port; the drivers send a byte per write, 10 ms apart,
    // through the initialiser's handle while it holds their port (pd_series_displays.cpp).
    void pos_f_custdisp_init_pd();
    void pos_f_custdisp_pd5111(const Text& outputstr);
    void pos_f_custdisp_pd5220(const Text& as_str, const Text& as_price);
    void pos_f_custdisp_pd100c(const Text& as_itemname, const Text& as_price);
    // DIY-POS PD-VFD220 (diy_vfd220_display.cpp).
    void pos_f_custdisp_init_diyvfd220();
    void pos_f_custdisp_diyvfd220(const Text& as_str, const Text& as_price);
    // Posiflex and ABS: control bytes around the texts, no pauses; a status outside 1..255 adds
    // no byte (control_byte_displays.cpp).
    void pos_f_custdisp_posiflex2101(const Text& as_str, const Text& as_price);
    void pos_f_custdisp_posiflex7000(const Text& as_str, const Text& as_price);
    void pos_f_custdisp_posiflex100(const Text& as_str, const Nullable<std::int16_t>& as_stu);
    void pos_f_custdisp_posiflex2200(const Text& outputstr);
    void pos_f_custdisp_abs(const Text& outputstr);
    // PD-8000A (lines of at most 20 bytes of whole characters) and WD-202, 100 ms apart; an
    // empty second text sends the first one raw (two_line_displays.cpp).
    void pos_f_displayer_pd8000a(const Text& as_outstr, const Text& as_price);
    void pos_f_displayer_wd202(const Text& as_outstr1, const Text& as_outstr2);
    // 220S and HK-VC108: a value as its digits, point and minus sign, any other byte as 3B. The
    // HK-VC108 codes 0..9 travel as raw bytes; its failures show message boxes
    // (mapped_number_displays.cpp).
    void pos_f_custdisp_220s(const Text& outputstr);
    void pos_f_custdisp_hkvc108(const Text& outputstr);
    void pos_f_custdisp_hkvc108_hz(const Nullable<std::int16_t>& ai_desc, const Nullable<std::int16_t>& ai_last,
                                   const Nullable<std::int16_t>& ai_coin);
    void of_displayer_hkvc108_init(const Text& outputstr);
    // The PD-VFD8C command set: 100 ms before each command ("PD-VFD8C", port name trimmed), or
    // none (DIY-POS PD-VFD8C and PD-VFD8N; vfd8c_displays.cpp).
    void of_displayer_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                               const Nullable<std::int16_t>& ai_currency);
    void pos_f_custdisp_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                 const Nullable<std::int16_t>& ai_currency);
    // Numeric LED displays with lamps: a flag 0..4 shows a number and lights that lamp, 5 sends
    // the text raw (lamp_led_displays.cpp).
    void pos_f_displayer_cxd8(const Text& as_outstring, const Nullable<std::int16_t>& ai_opttype);
    void pos_f_displayer_zq8dl(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag);
    void pos_f_displayer_led8n(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag);
    void pos_f_displayer_gy1008l(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag);
    void of_displayer_zq8dlii(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag);

private:
    Globals& g_;
};

}  // namespace tollmere
