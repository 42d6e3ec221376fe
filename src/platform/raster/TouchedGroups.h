#pragma once

#include <QRect>
#include <QtGlobal>
#include <algorithm>
#include <vector>

// Where painting may have changed a bitmap, in 8-pixel groups of its rows: one byte per row and
// 64-pixel column, bit g for pixels 8g to 8g + 7 of the column. An owner that keeps a scratch clear
// looks afterwards only at the groups marked, instead of reading the whole scratch back.
class TTouchedGroups {
 public:
  // Sized for AWidth x AHeight pixels, with nothing marked.
  void Reset(int AWidth, int AHeight);

  // ACount pixels of row y from x on; what lies off the bitmap is left out.
  void MarkRun(int y, int x, int ACount) {
    if (y < 0 || y >= FHeight || ACount <= 0) return;
    const int x0 = std::max(0, x);
    const int x1 = static_cast<int>(std::min<qint64>(FWidth, static_cast<qint64>(x) + ACount)) - 1;
    if (x1 < x0) return;
    quint8* row = FBytes.data() + static_cast<size_t>(y) * static_cast<size_t>(FColumns);
    for (int g = x0 >> 3; g <= (x1 >> 3); ++g) row[g >> 3] |= static_cast<quint8>(1u << (g & 7));
  }
  void MarkRect(const QRect& ARect);

  // Painting that did not say where it drew: the owner marks all it might have reached.
  void MarkUnknown() { FUnknown = true; }
  // Whether such painting happened since the last call.
  bool TakeUnknown() {
    const bool unknown = FUnknown;
    FUnknown = false;
    return unknown;
  }

  // Whether the group of pixel (x, y) is marked.
  bool Marked(int x, int y) const { return ((Marks(y, x / 64) >> ((x / 8) % 8)) & 1u) != 0; }
  // The marks of 64-pixel column AColumn in row y.
  quint8 Marks(int y, int AColumn) const {
    return FBytes[static_cast<size_t>(y) * static_cast<size_t>(FColumns) + static_cast<size_t>(AColumn)];
  }

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FColumns = 0;
  bool FUnknown = false;
  std::vector<quint8> FBytes;
};
