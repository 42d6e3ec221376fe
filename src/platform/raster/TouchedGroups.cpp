#include "platform/raster/TouchedGroups.h"

#include <cstring>

void TTouchedGroups::Reset(int AWidth, int AHeight) {
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  FColumns = (FWidth + 63) / 64;
  FBytes.assign(static_cast<size_t>(FColumns) * static_cast<size_t>(FHeight), 0);
  FUnknown = false;
}

void TTouchedGroups::MarkRect(const QRect& ARect) {
  const QRect r = ARect.intersected(QRect(0, 0, FWidth, FHeight));
  if (r.isEmpty()) return;
  // The first row's marks, copied to the others.
  MarkRun(r.top(), r.left(), r.width());
  const quint8* first = FBytes.data() + static_cast<size_t>(r.top()) * static_cast<size_t>(FColumns);
  for (int y = r.top() + 1; y <= r.bottom(); ++y) {
    quint8* row = FBytes.data() + static_cast<size_t>(y) * static_cast<size_t>(FColumns);
    for (int c = r.left() / 64; c <= r.right() / 64; ++c) row[c] |= first[c];
  }
}
