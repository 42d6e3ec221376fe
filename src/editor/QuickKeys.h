#pragma once

#include <qnamespace.h>
#include <QtGlobal>

// The key numbers the editor's shortcut table is written in: the letters are their upper-case
// character codes ('A' to 'Z'), the other keys these numbers.
namespace QuickKey {
constexpr int Tab = 9;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int Plus = 187;  // the "=" key, "+" with Shift
constexpr int Minus = 189;
constexpr int BracketLeft = 219;
constexpr int BracketRight = 221;
}  // namespace QuickKey

// The shortcut-table number of a key event, 0 for a key the table does not know. Letters and the
// "=", "-", "[" and "]" keys are the ones the keyboard layout shows; a layout that writes no Latin
// letter on the key (Cyrillic, Greek, ...) falls back to the key's position on a US keyboard, read
// from the X keycode in ANativeScanCode (0: unknown). Keypad keys other than Delete and the arrows
// are not the main keys of the same name.
int QuickKeyCode(int AQtKey, Qt::KeyboardModifiers AModifiers, quint32 ANativeScanCode);
