#include "editor/QuickKeys.h"

#include <Qt>

namespace {

// X keycodes (evdev code + 8) of the keys by their place on a US keyboard.
int KeyAtPosition(quint32 ANativeScanCode) {
  static const char kTopRow[] = "QWERTYUIOP";  // 24 to 33
  static const char kHomeRow[] = "ASDFGHJKL";  // 38 to 46
  static const char kLowRow[] = "ZXCVBNM";     // 52 to 58
  const auto code = static_cast<int>(ANativeScanCode);
  if (code >= 24 && code <= 33) return kTopRow[code - 24];
  if (code >= 38 && code <= 46) return kHomeRow[code - 38];
  if (code >= 52 && code <= 58) return kLowRow[code - 52];
  switch (code) {
    case 20:
      return QuickKey::Minus;
    case 21:
      return QuickKey::Plus;
    case 34:
      return QuickKey::BracketLeft;
    case 35:
      return QuickKey::BracketRight;
    default:
      return 0;
  }
}

}  // namespace

int QuickKeyCode(int AQtKey, Qt::KeyboardModifiers AModifiers, quint32 ANativeScanCode) {
  if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z) return AQtKey;  // the same codes as 'A' to 'Z'
  switch (AQtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Tab with Shift
      return QuickKey::Tab;
    case Qt::Key_Space:
      return QuickKey::Space;
    case Qt::Key_Left:
      return QuickKey::Left;
    case Qt::Key_Up:
      return QuickKey::Up;
    case Qt::Key_Right:
      return QuickKey::Right;
    case Qt::Key_Down:
      return QuickKey::Down;
    case Qt::Key_Delete:
      return QuickKey::Delete;
    default:
      break;
  }
  const bool keypad = AModifiers.testFlag(Qt::KeypadModifier);
  switch (AQtKey) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return keypad ? 0 : QuickKey::Plus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return keypad ? 0 : QuickKey::Minus;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return QuickKey::BracketLeft;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return QuickKey::BracketRight;
    default:
      break;
  }
  // A key the layout gives no Latin character: where it sits. Keys with a Latin symbol of their own
  // (digits, punctuation) stay what they are.
  if (keypad || AQtKey < 0x100 || AQtKey >= Qt::Key_Escape || ANativeScanCode == 0) return 0;
  return KeyAtPosition(ANativeScanCode);
}
