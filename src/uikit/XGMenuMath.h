#ifndef SKETRA_UIKIT_XGMENUMATH_H_
#define SKETRA_UIKIT_XGMENUMATH_H_

#include <QPoint>
#include <QRect>
#include <vector>

// Layout and navigation of a skinned popup menu window, free of widgets so they can be table-tested.

struct TXGMenuRowShape {
  int TextWidth = 0;
  bool IsSeparator = false;
  bool HasSubItems = false;
};

struct TXGMenuLayout {
  int Width = 0;
  int Height = 0;
  std::vector<QRect> Rows;
};

// Rows from y 2, x 1 to width - 1, 22 pixels high (separators 4); width = the largest of text + 53
// (+ 59 with sub-items); height = rows + 4.
TXGMenuLayout XGLayoutMenu(const std::vector<TXGMenuRowShape>& rows);

// Keeps a window of `size` opened at `pos` on `desktop`: past the right edge it opens to the left of
// the point, past the bottom above it.
QPoint XGPlaceMenu(const QPoint& pos, const QSize& size, const QRect& desktop);

// Where a sub-window opens beside `parentWindow` for the row `rowRect` (window coordinates).
QPoint XGPlaceSubMenu(const QRect& parentWindow, const QRect& rowRect, const QSize& size,
                      const QRect& desktop);

// Next selectable row from `current` going `dir` (+1 down, -1 up), wrapping round; -1 when none is
// selectable. With current -1, down starts at the first row and up at the last.
int XGNextMenuRow(const std::vector<bool>& selectable, int current, int dir);

#endif  // SKETRA_UIKIT_XGMENUMATH_H_
