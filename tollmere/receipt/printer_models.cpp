/*
 * Holds a fixed table of receipt printer models, each pointing to one of five shared header
 * command sets and carrying a cut string and a flag. printer_model matches a name exactly and
 * falls back to a default that has an empty name. unknown_printer_model_text uses that empty name
 * to tell known models from unknown ones, and printer_models exposes the table itself.
 */
#include "tollmere/receipt/printer_models.h"

#include <array>

#include "tollmere/base/charset.h"

namespace tollmere {

// constexpr here, so the model table below can hold it.
constexpr std::string_view kWindowsDriverModel = "使用Windows驱动打印机";

namespace {

using namespace std::string_view_literals;

// ESC @ initialises every set but the Posiflex title line.
constexpr HeaderCommandSet kIbm{
    "\x1b\x40"sv, "\x1b\x57\x31\x1b\x68\x31"sv, true, "\x1b\x57\x30\x1b\x68\x31"sv, ""sv, "\n"sv, true};
// The set most rows share, and the one the default model uses.
constexpr HeaderCommandSet kStandard{
    "\x1b\x40"sv, "\x1b\x21\x18\x1c\x21\x08"sv, false, "\x1b\x21\x10\x1c\x21\x08"sv, ""sv, ""sv, true};
constexpr HeaderCommandSet kThermal{
    "\x1b\x40"sv, "\x1b\x21\x18"sv, false, "\x1b\x21\x10"sv, ""sv, ""sv, true};
constexpr HeaderCommandSet kWincorTm80{
    "\x1b\x40"sv, "\x1b\x74\x90"sv, true, "\x1b\x21\x10"sv, ""sv, ""sv, true};
// FS W 1 / FS W 0 around the title; the closing byte 0 is part of the command.
constexpr HeaderCommandSet kPosiflexPp4000{
    ""sv, ""sv, false, ""sv, "\x1c\x57\x01"sv, "\x1c\x57\x00\n\n"sv, false};

// Cut strings shared by several rows; a row whose cut string is empty carries no cut bytes.
constexpr auto kEscI = "\x1b\x69"sv;
constexpr auto kGsVB = "\x1d\x56\x42"sv;

// Names are compared byte for byte, so a setting must spell a model exactly as here, in the same
// encoding.
constexpr std::array kModels{
    PrinterModel{"IBM 4614(SureOne)系列"sv, &kIbm, "\x1b\x64\x31"sv, false},
    PrinterModel{"IBM 4610-TF7"sv, &kIbm, kEscI, false},
    PrinterModel{"IBM 4679-GCN"sv, &kIbm, "\x1b\x64\x30"sv, false},
    PrinterModel{"Epson TM300兼容针打"sv, &kStandard, kEscI, true},
    PrinterModel{"Epson TM-U120"sv, &kStandard, ""sv, false},
    PrinterModel{"Epson TM-U200兼容针打(黑标)"sv, &kStandard, kEscI, true},
    PrinterModel{"Epson TM-U220"sv, &kStandard, ""sv, false},
    PrinterModel{"D5000针式打印机"sv, &kStandard, kGsVB, false},
    PrinterModel{"北洋BTP-2002CP热敏"sv, &kStandard, kGsVB, false},
    PrinterModel{"WP-T800"sv, &kStandard, kGsVB, false},
    PrinterModel{"SEIKO LTP2342兼容热敏"sv, &kThermal, kEscI, true},
    PrinterModel{"TP POS58热敏"sv, &kThermal, ""sv, true},
    PrinterModel{"寺冈WEBPRIME-S+"sv, &kThermal, kGsVB, true},
    PrinterModel{"RP-POS58NS-S热敏串口"sv, &kThermal, ""sv, false},
    PrinterModel{"RP-POS58NS-P热敏并口"sv, &kThermal, ""sv, false},
    PrinterModel{"中崎AB-58K热敏"sv, &kThermal, ""sv, false},
    PrinterModel{"博施-160K热敏并口"sv, &kThermal, kEscI, true},
    PrinterModel{"WINCOR TM80 热敏"sv, &kWincorTm80, ""sv, false},
    PrinterModel{"Posiflex PP4000"sv, &kPosiflexPp4000, "\x1d\x56\x31\n"sv, true},
    PrinterModel{"Epson TM-88III"sv, &kStandard, kGsVB, false},
    PrinterModel{"TP 100针打"sv, &kStandard, ""sv, false},
    PrinterModel{"Posiflex PP3000"sv, &kStandard, ""sv, false},
    PrinterModel{"通用文本打印机"sv, &kStandard, ""sv, false},
    PrinterModel{"Star SP500"sv, &kStandard, ""sv, false},
    PrinterModel{"Star SP500带切刀"sv, &kStandard, "\x1b\x64\x30"sv, false},
    PrinterModel{kWindowsDriverModel, &kStandard, ""sv, false},
};

// No table row has an empty name, so an empty name marks the fallback for an unknown or NULL
// model.
constexpr PrinterModel kDefault{""sv, &kStandard, ""sv, false};

}  // namespace

const PrinterModel& printer_model(const Text& name) {
    if (name.is_null()) return kDefault;
    for (const auto& model : kModels)
        if (model.name == *name) return model;
    return kDefault;
}

std::string unknown_printer_model_text(const std::string& name) {
    // Nothing is reported for an empty name, for NONE or for a known model, so callers can treat
    // an empty result as no warning.
    if (name.empty() || name == "NONE" || !printer_model(Text(name)).name.empty()) return "";
    std::string text = "收据打印机型号\"" + name + "\"未知";
    // If the name converted from UTF-8 to GBK is a known model, the setting was most likely saved
    // as UTF-8, and the hint says so.
    const std::string meant = utf8_to_gbk(name);
    if (meant != name && !printer_model(Text(meant)).name.empty())
        text += "(像是以UTF-8写的\"" + meant + "\",设置文件须为GBK)";
    return text + ":按通用命令打印,不切纸,汉字不加汉字模式命令(型号见README)";
}

// The span views the static table in its own order and stays valid for the whole program.
std::span<const PrinterModel> printer_models() { return kModels; }

}  // namespace tollmere
