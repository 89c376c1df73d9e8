// Qt's keys as the Windows virtual-key codes a window's key event receives, with the modifier
// flags beside them (1 Shift, 2 Ctrl). One table holds every key of a point-of-sale keyboard;
// the keys that have no code are named in it too and give 0, so none is lost by oversight.
#pragma once

#include <Qt>

namespace tollmere {

inline constexpr unsigned long kShiftFlag = 1;
inline constexpr unsigned long kCtrlFlag = 2;

// The code of a key as Qt reports it; the keypad modifier tells the keypad's digits and
// operators from the main keyboard's. 0 for a key without a code.
long virtual_key(int qt_key, Qt::KeyboardModifiers modifiers);
unsigned long key_flags(Qt::KeyboardModifiers modifiers);

}  // namespace tollmere
