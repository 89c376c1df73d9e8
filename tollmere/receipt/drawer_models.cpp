/*
 * Looks a drawer setting up in a fixed label table and falls back to a port for a name beginning
 * COM or LPT. It also splits a comma-separated drawer command into 16-bit numbers, from which both
 * the port bytes and the Sangda arguments are built.
 */
#include "tollmere/receipt/drawer_models.h"

#include <array>
#include <string_view>

#include "tollmere/base/text.h"

namespace tollmere {
namespace {

using namespace std::string_view_literals;

// One row per labelled model, with the action each opener takes; the program and Sangda drawers do
// nothing for the last opener.
struct DrawerRow {
    std::string_view label;
    DrawerAction full;  // of_open_drawer
    DrawerAction last;  // of_open_drawer_last
};

// The code-4 label is the short one here; the port set-up initialises the same drawer under a
// longer label, and the two have always disagreed.
constexpr std::array kDrawers{
    DrawerRow{"海信370"sv, {DrawerKind::Motherboard, 1}, {DrawerKind::Motherboard, 1}},
    DrawerRow{"海信9575"sv, {DrawerKind::Motherboard, 2}, {DrawerKind::Motherboard, 2}},
    DrawerRow{"海信460/560"sv, {DrawerKind::Motherboard, 3}, {DrawerKind::Motherboard, 3}},
    DrawerRow{"海信563/760"sv, {DrawerKind::Motherboard, 4}, {DrawerKind::Motherboard, 4}},
    DrawerRow{"钱箱驱动文件"sv, {DrawerKind::Program, 0}, {DrawerKind::None, 0}},
    DrawerRow{"桑达CR3001/CR3001A"sv, {DrawerKind::Sangda, 0}, {DrawerKind::None, 0}},
};

}  // namespace

DrawerAction drawer_action(DrawerOpener opener, const Text& model) {
    if (model.is_null()) return {};
    for (const auto& row : kDrawers)
        if (row.label == *model) return opener == DrawerOpener::Full ? row.full : row.last;
    // substr keeps a shorter name whole, so a name such as "CO" matches neither prefix.
    const std::string_view prefix = std::string_view(*model).substr(0, 3);
    if (prefix == "COM" || prefix == "LPT") return {DrawerKind::Port, 0};
    return {};
}

std::vector<std::int16_t> drawer_command_numbers(const std::string& command) {
    std::vector<std::int16_t> numbers;
    std::string piece;
    // The appended comma ends the last piece: "27,112" gives 27 and 112.
    for (const char c : command + ",") {
        if (c != ',') {
            piece += c;
            continue;
        }
        numbers.push_back(to_integer(piece));
        piece.clear();
    }
    return numbers;
}

std::string drawer_command_bytes(const std::string& command) {
    std::string bytes;
    for (const std::int16_t n : drawer_command_numbers(command))
        bytes += static_cast<char>(static_cast<std::uint16_t>(n) & 0xFF);
    return bytes;
}

SangdaArguments sangda_arguments(const std::string& command) {
    std::array<std::int16_t, 4> record{};
    const auto numbers = drawer_command_numbers(command);
    for (std::size_t i = 0; i < record.size() && i < numbers.size(); ++i) record[i] = numbers[i];
    // The first number is the port, the third and fourth are t1 and t2, and the second goes
    // unused; "3,0,100,200" gives t1 100, t2 200, port 3, and missing numbers stay 0.
    return {record[2], record[3], record[0]};
}

}  // namespace tollmere
