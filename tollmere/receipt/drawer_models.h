// The cash-drawer models the openers know, and how a drawer command ("27,112,0,128,128") turns
// into numbers. The model name is the drawer setting upper-cased; labels match exactly. A name
// that is no label but starts with "COM" or "LPT" is the port the drawer hangs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/nullable.h"

namespace tollmere {

enum class DrawerKind {
    None,           // nothing opened, nothing counted
    Motherboard,    // openmbdrawer(code) of the drawer library
    Program,        // a program named by the drawer command
    Sangda,         // opend(t1, t2, port) of the second drawer library
    Port,           // the command bytes written to the port
};

struct DrawerAction {
    DrawerKind kind = DrawerKind::None;
    std::int16_t code = 0;  // the motherboard code, 1 to 4
};

enum class DrawerOpener { Full, Last };  // of_open_drawer, of_open_drawer_last

// What an opener does for the drawer setting (already upper-cased; NULL gives None).
DrawerAction drawer_action(DrawerOpener opener, const Text& model);

// Every comma ends a number (a comma is appended first, so "1," gives 1 and 0); a piece that is
// not a number gives 0.
std::vector<std::int16_t> drawer_command_numbers(const std::string& command);

// The bytes a port drawer receives: the low eight bits of each number.
std::string drawer_command_bytes(const std::string& command);

// The Sangda drawer's record holds four numbers; a longer command keeps its first four.
struct SangdaArguments {
    std::int32_t t1 = 0, t2 = 0, port = 0;
};
SangdaArguments sangda_arguments(const std::string& command);

}  // namespace tollmere
