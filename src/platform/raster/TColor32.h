#pragma once

#include <QtGlobal>

// A 32-bit colour as the drawing code stores and compares it: straight (not premultiplied) ARGB, alpha
// in the top byte. 0 is the empty pixel.
using TColor32 = quint32;

// A colour in the blue-green-red order of the palette (red in the low byte), as the pen tables hold it.
using TColor = quint32;

constexpr TColor32 Color32(int r, int g, int b, int a = 255) {
  return (static_cast<TColor32>(a & 0xFF) << 24) | (static_cast<TColor32>(r & 0xFF) << 16) |
         (static_cast<TColor32>(g & 0xFF) << 8) | static_cast<TColor32>(b & 0xFF);
}

constexpr int AlphaComponent(TColor32 c) {
  return static_cast<int>(c >> 24);
}
constexpr int RedComponent(TColor32 c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int GreenComponent(TColor32 c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueComponent(TColor32 c) {
  return static_cast<int>(c & 0xFF);
}

// A palette colour becomes opaque ARGB by swapping red and blue: $0000FF becomes $FFFF0000.
constexpr TColor32 TColorToColor32(TColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// Drops alpha and swaps back.
constexpr TColor Color32ToTColor(TColor32 c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;
constexpr TColor32 clRed32 = 0xFFFF0000u;
