#include "drawing/PenColorText.h"

namespace sketra::drawing {

TColor32 ColorTextToColor32(const QString& AText) {
  bool ok = false;
  const qint64 v = AText.trimmed().toLongLong(&ok);
  if (ok) return static_cast<TColor32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
  // Above the signed range (never written by us, but harmless to accept).
  const quint64 u = AText.trimmed().toULongLong(&ok);
  return ok ? static_cast<TColor32>(u & 0xFFFFFFFFu) : 0;
}

QString Color32ToColorText(TColor32 AColor) {
  return QString::number(static_cast<quint32>(AColor));
}

TColor PenColorTableValue(T2DPenColor AColor) {
  switch (AColor) {
    case PC_Black:
      return 0x000000;
    case PC_White:
      return 0xFFFFFF;
    case PC_Red:
      return 0x0000FF;
    case PC_Yellow:
      return 0x00FFFF;
    case PC_Blue:
      return 0xFF0000;
    case PC_Green:
      return 0x007500;
  }
  return 0x000000;
}

int LineWidthTableValue(T2DPenThickness AThickness) {
  switch (AThickness) {
    case PT_One:
      return 1;
    case PT_Two:
      return 3;
    case PT_Three:
      return 6;
  }
  return 1;
}

}  // namespace sketra::drawing
