#include "uikit/XGMenuMath.h"

#include <algorithm>

TXGMenuLayout XGLayoutMenu(const std::vector<TXGMenuRowShape>& rows) {
  TXGMenuLayout l;
  for (const auto& r : rows) l.Width = std::max(l.Width, r.TextWidth + (r.HasSubItems ? 59 : 53));
  int y = 2;
  for (const auto& r : rows) {
    const int h = r.IsSeparator ? 4 : 22;
    l.Rows.emplace_back(QPoint(1, y), QPoint(l.Width - 2, y + h - 1));
    y += h;
  }
  l.Height = y - 2 + 4;
  return l;
}

QPoint XGPlaceMenu(const QPoint& pos, const QSize& size, const QRect& desktop) {
  QPoint p = pos;
  if (p.x() + size.width() > desktop.right() + 1) p.rx() -= size.width();
  if (p.y() + size.height() > desktop.bottom() + 1) p.ry() -= size.height();
  return p;
}

QPoint XGPlaceSubMenu(const QRect& parentWindow, const QRect& rowRect, const QSize& size,
                      const QRect& desktop) {
  QPoint p(parentWindow.left() + rowRect.right() + 1 + 5, parentWindow.top() + rowRect.top() - 2);
  if (p.x() + size.width() > desktop.right() + 1) p.rx() = parentWindow.left() - size.width();
  if (p.y() + size.height() > desktop.bottom() + 1) p.ry() = parentWindow.top() - size.height();
  return p;
}

int XGNextMenuRow(const std::vector<bool>& selectable, int current, int dir) {
  const int n = static_cast<int>(selectable.size());
  if (n == 0) return -1;
  int i = current;
  if (i < 0 || i >= n) i = dir > 0 ? -1 : n;
  for (int step = 0; step < n; ++step) {
    i = ((i + dir) % n + n) % n;
    if (selectable[i]) return i;
  }
  return -1;
}
