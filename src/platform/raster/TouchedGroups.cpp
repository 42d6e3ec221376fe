#include "platform/raster/TouchedGroups.h"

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
  const int g0 = r.left() >> 3, g1 = r.right() >> 3;
  for (int c = r.left() / 64; c <= r.right() / 64; ++c) {
    // The groups of this column the rectangle overlaps.
    const int from = std::max(g0, c * 8) - c * 8, to = std::min(g1, c * 8 + 7) - c * 8;
    const auto marks = static_cast<quint8>((0xFFu << from) & (0xFFu >> (7 - to)));
    quint8* at = FBytes.data() + static_cast<size_t>(r.top()) * static_cast<size_t>(FColumns) + c;
    for (int y = r.top(); y <= r.bottom(); ++y, at += FColumns) *at |= marks;
  }
}
