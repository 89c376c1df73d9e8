/*
 * Turns a Qt key and its modifiers into a Windows virtual-key code and a set of flag bits.
 * virtual_key walks kKeys from the top and stops at the first row whose key range holds the key
 * and whose side of the keyboard agrees with the keypad modifier. It then adds the key's distance
 * from the start of that range to the row's code. key_flags is independent of the table and reads
 * only the Shift and Ctrl modifiers, so a caller wanting both values passes the same modifiers to
 * each.
 */
#include "tollmere/qt/virtual_keys.h"

namespace tollmere {
namespace {

// Anywhere rows match with or without the keypad modifier, MainKeys rows only without it, and
// Keypad rows only with it.
enum class Where { Anywhere, MainKeys, Keypad };

// A run of Qt keys with consecutive codes (most rows are one key). Qt names the keypad's keys
// like the main keyboard's and sets the keypad modifier, so a row may hold for one side only.
struct KeyRow {
    // Inclusive bounds; a range row relies on Qt numbering its keys consecutively, as it does for
    // Key_0 to Key_9, Key_A to Key_Z and Key_F1 to Key_F35.
    int first;
    int last;
    Where where;
    // Worked example: Key_F13 falls in the F1 to F24 row and gives 0x70 + 12 = 0x7C.
    long code;  // of `first`; 0: the keys have no code
    // Read by nothing in this file's lookup; it documents the row.
    const char* name;
};

// The first matching row wins, so the order of the rows matters. Keys that appear on both sides,
// such as Plus or Slash, have one MainKeys row and one Keypad row and never both match. A key with
// no Keypad row, such as keypad Home, falls back to its Anywhere row. A key in no row gives 0, the
// same as the rows listed with code 0.
constexpr KeyRow kKeys[] = {
    // Letters and digits
    {Qt::Key_A, Qt::Key_Z, Where::Anywhere, 0x41, "A to Z"},
    {Qt::Key_0, Qt::Key_9, Where::MainKeys, 0x30, "0 to 9"},
    // Numeric keypad (Num Lock on; with it off Qt reports the arrow and page keys below)
    {Qt::Key_0, Qt::Key_9, Where::Keypad, 0x60, "VK_NUMPAD0 to VK_NUMPAD9"},
    {Qt::Key_Asterisk, Qt::Key_Asterisk, Where::Keypad, 0x6A, "VK_MULTIPLY"},
    {Qt::Key_Plus, Qt::Key_Plus, Where::Keypad, 0x6B, "VK_ADD"},
    {Qt::Key_Minus, Qt::Key_Minus, Where::Keypad, 0x6D, "VK_SUBTRACT"},
    {Qt::Key_Period, Qt::Key_Period, Where::Keypad, 0x6E, "VK_DECIMAL"},
    {Qt::Key_Comma, Qt::Key_Comma, Where::Keypad, 0x6C, "VK_SEPARATOR"},
    {Qt::Key_Slash, Qt::Key_Slash, Where::Keypad, 0x6F, "VK_DIVIDE"},
    {Qt::Key_Enter, Qt::Key_Enter, Where::Anywhere, 0x0D, "keypad Enter, VK_RETURN"},
    // Punctuation and operators of the main keyboard
    {Qt::Key_Plus, Qt::Key_Plus, Where::MainKeys, 0xBB, "VK_OEM_PLUS"},
    {Qt::Key_Equal, Qt::Key_Equal, Where::Anywhere, 0xBB, "VK_OEM_PLUS"},
    {Qt::Key_Comma, Qt::Key_Comma, Where::MainKeys, 0xBC, "VK_OEM_COMMA"},
    {Qt::Key_Less, Qt::Key_Less, Where::Anywhere, 0xBC, "VK_OEM_COMMA"},
    {Qt::Key_Minus, Qt::Key_Minus, Where::MainKeys, 0xBD, "VK_OEM_MINUS"},
    {Qt::Key_Underscore, Qt::Key_Underscore, Where::Anywhere, 0xBD, "VK_OEM_MINUS"},
    {Qt::Key_Period, Qt::Key_Period, Where::MainKeys, 0xBE, "VK_OEM_PERIOD"},
    {Qt::Key_Greater, Qt::Key_Greater, Where::Anywhere, 0xBE, "VK_OEM_PERIOD"},
    {Qt::Key_Slash, Qt::Key_Slash, Where::MainKeys, 0xBF, "VK_OEM_2"},
    {Qt::Key_Question, Qt::Key_Question, Where::Anywhere, 0xBF, "VK_OEM_2"},
    {Qt::Key_Semicolon, Qt::Key_Semicolon, Where::Anywhere, 0xBA, "VK_OEM_1"},
    {Qt::Key_Colon, Qt::Key_Colon, Where::Anywhere, 0xBA, "VK_OEM_1"},
    {Qt::Key_QuoteLeft, Qt::Key_QuoteLeft, Where::Anywhere, 0xC0, "VK_OEM_3"},
    {Qt::Key_AsciiTilde, Qt::Key_AsciiTilde, Where::Anywhere, 0xC0, "VK_OEM_3"},
    {Qt::Key_BracketLeft, Qt::Key_BracketLeft, Where::Anywhere, 0xDB, "VK_OEM_4"},
    {Qt::Key_BraceLeft, Qt::Key_BraceLeft, Where::Anywhere, 0xDB, "VK_OEM_4"},
    {Qt::Key_Backslash, Qt::Key_Backslash, Where::Anywhere, 0xDC, "VK_OEM_5"},
    {Qt::Key_Bar, Qt::Key_Bar, Where::Anywhere, 0xDC, "VK_OEM_5"},
    {Qt::Key_BracketRight, Qt::Key_BracketRight, Where::Anywhere, 0xDD, "VK_OEM_6"},
    {Qt::Key_BraceRight, Qt::Key_BraceRight, Where::Anywhere, 0xDD, "VK_OEM_6"},
    {Qt::Key_Apostrophe, Qt::Key_Apostrophe, Where::Anywhere, 0xDE, "VK_OEM_7"},
    {Qt::Key_QuoteDbl, Qt::Key_QuoteDbl, Where::Anywhere, 0xDE, "VK_OEM_7"},
    // Shifted digits: the code is the digit's key
    {Qt::Key_Exclam, Qt::Key_Exclam, Where::Anywhere, 0x31, "shifted 1"},
    {Qt::Key_At, Qt::Key_At, Where::Anywhere, 0x32, "shifted 2"},
    {Qt::Key_NumberSign, Qt::Key_NumberSign, Where::Anywhere, 0x33, "shifted 3"},
    {Qt::Key_Dollar, Qt::Key_Dollar, Where::Anywhere, 0x34, "shifted 4"},
    {Qt::Key_Percent, Qt::Key_Percent, Where::Anywhere, 0x35, "shifted 5"},
    {Qt::Key_AsciiCircum, Qt::Key_AsciiCircum, Where::Anywhere, 0x36, "shifted 6"},
    {Qt::Key_Ampersand, Qt::Key_Ampersand, Where::Anywhere, 0x37, "shifted 7"},
    {Qt::Key_Asterisk, Qt::Key_Asterisk, Where::MainKeys, 0x38, "shifted 8"},
    {Qt::Key_ParenLeft, Qt::Key_ParenLeft, Where::Anywhere, 0x39, "shifted 9"},
    {Qt::Key_ParenRight, Qt::Key_ParenRight, Where::Anywhere, 0x30, "shifted 0"},
    // Function keys
    {Qt::Key_F1, Qt::Key_F24, Where::Anywhere, 0x70, "VK_F1 to VK_F24"},
    {Qt::Key_F25, Qt::Key_F35, Where::Anywhere, 0, "F25 to F35: Windows has no code past F24"},
    // Editing and navigation
    {Qt::Key_Backspace, Qt::Key_Backspace, Where::Anywhere, 0x08, "VK_BACK"},
    {Qt::Key_Tab, Qt::Key_Tab, Where::Anywhere, 0x09, "VK_TAB"},
    {Qt::Key_Backtab, Qt::Key_Backtab, Where::Anywhere, 0x09, "VK_TAB with Shift"},
    {Qt::Key_Clear, Qt::Key_Clear, Where::Anywhere, 0x0C, "VK_CLEAR"},
    {Qt::Key_Return, Qt::Key_Return, Where::Anywhere, 0x0D, "VK_RETURN"},
    {Qt::Key_Pause, Qt::Key_Pause, Where::Anywhere, 0x13, "VK_PAUSE"},
    {Qt::Key_Escape, Qt::Key_Escape, Where::Anywhere, 0x1B, "VK_ESCAPE"},
    {Qt::Key_Space, Qt::Key_Space, Where::Anywhere, 0x20, "VK_SPACE"},
    {Qt::Key_PageUp, Qt::Key_PageUp, Where::Anywhere, 0x21, "VK_PRIOR"},
    {Qt::Key_PageDown, Qt::Key_PageDown, Where::Anywhere, 0x22, "VK_NEXT"},
    {Qt::Key_End, Qt::Key_End, Where::Anywhere, 0x23, "VK_END"},
    {Qt::Key_Home, Qt::Key_Home, Where::Anywhere, 0x24, "VK_HOME"},
    {Qt::Key_Left, Qt::Key_Left, Where::Anywhere, 0x25, "VK_LEFT"},
    {Qt::Key_Up, Qt::Key_Up, Where::Anywhere, 0x26, "VK_UP"},
    {Qt::Key_Right, Qt::Key_Right, Where::Anywhere, 0x27, "VK_RIGHT"},
    {Qt::Key_Down, Qt::Key_Down, Where::Anywhere, 0x28, "VK_DOWN"},
    {Qt::Key_Print, Qt::Key_Print, Where::Anywhere, 0x2C, "VK_SNAPSHOT"},
    {Qt::Key_Insert, Qt::Key_Insert, Where::Anywhere, 0x2D, "VK_INSERT"},
    {Qt::Key_Delete, Qt::Key_Delete, Where::Anywhere, 0x2E, "VK_DELETE"},
    // Modifiers and locks
    {Qt::Key_Shift, Qt::Key_Shift, Where::Anywhere, 0x10, "VK_SHIFT"},
    {Qt::Key_Control, Qt::Key_Control, Where::Anywhere, 0x11, "VK_CONTROL"},
    {Qt::Key_Alt, Qt::Key_Alt, Where::Anywhere, 0x12, "VK_MENU"},
    {Qt::Key_CapsLock, Qt::Key_CapsLock, Where::Anywhere, 0x14, "VK_CAPITAL"},
    {Qt::Key_Meta, Qt::Key_Meta, Where::Anywhere, 0x5B, "VK_LWIN"},
    {Qt::Key_Menu, Qt::Key_Menu, Where::Anywhere, 0x5D, "VK_APPS"},
    {Qt::Key_NumLock, Qt::Key_NumLock, Where::Anywhere, 0x90, "VK_NUMLOCK"},
    {Qt::Key_ScrollLock, Qt::Key_ScrollLock, Where::Anywhere, 0x91, "VK_SCROLL"},
    {Qt::Key_AltGr, Qt::Key_AltGr, Where::Anywhere, 0, "AltGr: Windows reports Ctrl and Alt instead"},
    {Qt::Key_unknown, Qt::Key_unknown, Where::Anywhere, 0, "a key the keyboard layout could not name"},
};

// Worked example: Key_7 with the keypad modifier skips the MainKeys digit row (0x30) and matches
// the Keypad row, giving 0x60 + 7 = 0x67.
bool applies(Where where, bool keypad) {
    return where == Where::Anywhere || (where == Where::Keypad) == keypad;
}

}  // namespace

// The ternary keeps the offset from being added to a code of 0. Without it, Key_F30 would give 0 +
// 5 = 5 instead of 0.
long virtual_key(int qt_key, Qt::KeyboardModifiers modifiers) {
    // Only the keypad modifier affects the code. Shift+Asterisk from the main keyboard therefore
    // takes the MainKeys row and gives 0x38, whatever Shift is.
    const bool keypad = modifiers & Qt::KeypadModifier;
    for (const KeyRow& row : kKeys)
        if (qt_key >= row.first && qt_key <= row.last && applies(row.where, keypad))
            return row.code == 0 ? 0 : row.code + (qt_key - row.first);
    return 0;
}

// Alt, Meta and the keypad modifier add no bits. Shift with Ctrl gives kShiftFlag | kCtrlFlag.
unsigned long key_flags(Qt::KeyboardModifiers modifiers) {
    unsigned long flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= kShiftFlag;
    if (modifiers & Qt::ControlModifier) flags |= kCtrlFlag;
    return flags;
}

}  // namespace tollmere
