#include "records/SketraEnums.h"

#include <array>

namespace {

constexpr std::array<quint32, 6> kPalette = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0xFF0000, 0x007500};
constexpr std::array<int, 3> kWidths = {1, 3, 6};

}  // namespace

quint32 PenColorPaletteValue(T2DPenColor AColor) {
  return kPalette.at(static_cast<size_t>(AColor));
}

quint32 PenColorToArgb(T2DPenColor AColor) {
  const quint32 bgr = PenColorPaletteValue(AColor);
  const quint32 r = bgr & 0xFF;
  const quint32 g = (bgr >> 8) & 0xFF;
  const quint32 b = (bgr >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

QString PenColorToColorText(T2DPenColor AColor) {
  return QString::number(PenColorToArgb(AColor));
}

int PenThicknessWidth(T2DPenThickness AThickness) {
  return kWidths.at(static_cast<size_t>(AThickness));
}

T2DPenColor ColorTextToPenColor(const QString& AColorText) {
  for (int i = 0; i < TEnumTraits<T2DPenColor>::Count; ++i) {
    const auto c = static_cast<T2DPenColor>(i);
    if (PenColorToColorText(c).compare(AColorText, Qt::CaseInsensitive) == 0) return c;
  }
  return PC_Black;
}

T2DPenThickness WidthToPenThickness(int AWidth) {
  for (int i = 0; i < TEnumTraits<T2DPenThickness>::Count; ++i) {
    if (kWidths[static_cast<size_t>(i)] == AWidth) return static_cast<T2DPenThickness>(i);
  }
  return PT_One;
}

std::pair<T2DPenColor, T2DPenThickness> ColorTextAndWidthToPenStyte(const QString& AColorText, int AWidth) {
  return {ColorTextToPenColor(AColorText), WidthToPenThickness(AWidth)};
}
