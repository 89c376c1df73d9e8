#include "tollmere/printing/cups_paper.h"

#include <cups/cups.h>

#include <iterator>

namespace tollmere::cups {

namespace {

struct Paper {
    int number;
    const char* media;
};

// Where several numbers share one size (letter, letter small and note), the first one is the
// number a media name reads back as.
constexpr Paper papers[] = {
    {1, "na_letter_8.5x11in"},           {2, "na_letter_8.5x11in"},
    {3, "na_ledger_11x17in"},            {4, "na_ledger_11x17in"},
    {5, "na_legal_8.5x14in"},            {6, "na_invoice_5.5x8.5in"},
    {7, "na_executive_7.25x10.5in"},     {8, "iso_a3_297x420mm"},
    {9, "iso_a4_210x297mm"},             {10, "iso_a4_210x297mm"},
    {11, "iso_a5_148x210mm"},            {12, "jis_b4_257x364mm"},
    {13, "jis_b5_182x257mm"},            {14, "na_foolscap_8.5x13in"},
    {15, "na_quarto_8.5x10.83in"},       {16, "na_10x14_10x14in"},
    {17, "na_ledger_11x17in"},           {18, "na_letter_8.5x11in"},
    {19, "na_number-9_3.875x8.875in"},   {20, "na_number-10_4.125x9.5in"},
    {21, "na_number-11_4.5x10.375in"},   {22, "na_number-12_4.75x11in"},
    {23, "na_number-14_5x11.5in"},       {24, "na_c_17x22in"},
    {25, "na_d_22x34in"},                {26, "na_e_34x44in"},
    {27, "iso_dl_110x220mm"},            {28, "iso_c5_162x229mm"},
    {29, "iso_c3_324x458mm"},            {30, "iso_c4_229x324mm"},
    {31, "iso_c6_114x162mm"},            {32, "iso_c6c5_114x229mm"},
    {33, "iso_b4_250x353mm"},            {34, "iso_b5_176x250mm"},
    {35, "iso_b6_125x176mm"},            {36, "om_italian_110x230mm"},
    {37, "na_monarch_3.875x7.5in"},      {38, "na_personal_3.625x6.5in"},
    {39, "na_fanfold-us_11x14.875in"},   {40, "na_fanfold-eur_8.5x12in"},
    {41, "na_foolscap_8.5x13in"},
};

// pwg sizes are hundredths of a millimetre.
int tenths(int hundredths) { return (hundredths + 5) / 10; }

}  // namespace

std::string media_for_paper(int number) {
    for (const auto& p : papers)
        if (p.number == number) return p.media;
    return {};
}

int paper_for_media(const std::string& media) {
    pwg_media_t* m = pwgMediaForPWG(media.c_str());
    if (!m) m = pwgMediaForLegacy(media.c_str());
    if (!m) return 0;
    for (const auto& p : papers) {
        pwg_media_t* known = pwgMediaForPWG(p.media);
        if (known && known->width == m->width && known->length == m->length) return p.number;
    }
    return paper_user;
}

std::optional<PaperDimensions> media_dimensions(const std::string& media) {
    pwg_media_t* m = pwgMediaForPWG(media.c_str());
    if (!m) m = pwgMediaForLegacy(media.c_str());
    if (!m) return std::nullopt;
    return PaperDimensions{tenths(m->width), tenths(m->length)};
}

std::string custom_media(PaperDimensions size) {
    if (size.width < 1 || size.length < 1) return {};
    char name[128];
    if (!pwgFormatSizeName(name, sizeof name, "custom", nullptr, size.width * 10, size.length * 10, nullptr)) return {};
    return name;
}

}  // namespace tollmere::cups
