#include "platform/raster/CoverageRaster.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sketra::raster {
namespace {

constexpr int kOne = 256;  // cell units per pixel

// A path coordinate in cell units, first rounded to 1/64 pixel (halves away from zero) like Qt's
// filler. Far points are pulled in, which only moves edges outside the bitmap.
std::int64_t CellUnits(double v) {
  constexpr double kFar = 64.0 * (1 << 30);
  double t = v * 64;
  if (!(t > -kFar)) t = -kFar;  // and not a number
  if (t > kFar) t = kFar;
  return static_cast<std::int64_t>(t < 0 ? t - 0.5 : t + 0.5) * 4;
}

// a / b rounded down, b > 0: the position where an edge crosses a pixel side, rounded the same way
// whichever way the edge runs.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return a % b < 0 ? q - 1 : q;
}

__extension__ using TWide = __int128;

// m n / b rounded down and its remainder, b > 0, through 128 bits when the product needs them
// (edges from far points).
void MulFloorDiv(std::int64_t m, std::int64_t n, std::int64_t b, std::int64_t& AQuotient,
                 std::int64_t& ARemainder) {
  std::int64_t p = 0;
  if (!__builtin_mul_overflow(m, n, &p)) {
    AQuotient = FloorDiv(p, b);
    ARemainder = p - AQuotient * b;
    return;
  }
  const TWide w = static_cast<TWide>(m) * n;
  TWide q = w / b;
  if (w % b < 0) --q;
  AQuotient = static_cast<std::int64_t>(q);
  ARemainder = static_cast<std::int64_t>(w - q * b);
}

std::int64_t MulFloorDiv(std::int64_t m, std::int64_t n, std::int64_t b) {
  std::int64_t q = 0, r = 0;
  MulFloorDiv(m, n, b, q, r);
  return q;
}

// (m n + k c) / b rounded down for k = 0, 1, 2, ... (b > 0): where an edge crosses one pixel side
// after another, with no division per side.
class TStepper {
 public:
  TStepper(std::int64_t m, std::int64_t n, std::int64_t c, std::int64_t b) : FB(b), FC(c) {
    MulFloorDiv(m, n, b, FQ, FR);
  }
  std::int64_t Value() const { return FQ; }
  void Next() {
    if (FLift == kUnset) {
      FLift = FloorDiv(FC, FB);
      FRem = FC - FLift * FB;
    }
    FQ += FLift;
    FR += FRem;
    if (FR >= FB) {
      FR -= FB;
      ++FQ;
    }
  }

 private:
  static constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::min();
  std::int64_t FB, FC, FQ = 0, FR = 0;
  std::int64_t FLift = kUnset, FRem = 0;
};

}  // namespace

void TCoverageRaster::Begin(int AWidth, int AHeight, bool AEvenOdd) {
  FEvenOdd = AEvenOdd;
  FCells.clear();
  FSorted.clear();
  FRowStart.clear();
  FCurrent = {-1, -1, 0, 0};
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  FMinRow = FHeight;
  FMaxRow = -1;
}

void TCoverageRaster::Finish() {
  FlushCell();
  SortCells();
}

bool TCoverageRaster::Rasterize(const QPainterPath& AArea, int AWidth, int AHeight, bool AEvenOdd) {
  Begin(AWidth, AHeight, AEvenOdd);
  const int n = AArea.elementCount();
  for (int i = 0; i < n; ++i) {
    if (AArea.elementAt(i).type != QPainterPath::MoveToElement &&
        AArea.elementAt(i).type != QPainterPath::LineToElement)
      return false;
  }
  if (FWidth == 0 || FHeight == 0) return true;

  std::int64_t startX = 0, startY = 0, lastX = 0, lastY = 0;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element& e = AArea.elementAt(i);
    const std::int64_t x = CellUnits(e.x);
    const std::int64_t y = CellUnits(e.y);
    if (e.type == QPainterPath::MoveToElement) {
      // A fill closes every subpath.
      if (i > 0) AddEdge(lastX, lastY, startX, startY);
      startX = x;
      startY = y;
    } else {
      AddEdge(lastX, lastY, x, y);
    }
    lastX = x;
    lastY = y;
  }
  if (n > 0) AddEdge(lastX, lastY, startX, startY);
  Finish();
  return true;
}

void TCoverageRaster::Rasterize(const QPointF* APoints, const int* AStarts, int ARings, int ACount,
                                int AWidth, int AHeight, bool AEvenOdd) {
  Begin(AWidth, AHeight, AEvenOdd);
  if (FWidth == 0 || FHeight == 0) return;
  for (int r = 0; r < ARings; ++r) {
    const int from = AStarts[r];
    const int to = r + 1 < ARings ? AStarts[r + 1] : ACount;
    if (to <= from) continue;
    const std::int64_t startX = CellUnits(APoints[from].x()), startY = CellUnits(APoints[from].y());
    std::int64_t lastX = startX, lastY = startY;
    for (int i = from + 1; i < to; ++i) {
      const std::int64_t x = CellUnits(APoints[i].x());
      const std::int64_t y = CellUnits(APoints[i].y());
      AddEdge(lastX, lastY, x, y);
      lastX = x;
      lastY = y;
    }
    AddEdge(lastX, lastY, startX, startY);
  }
  Finish();
}

void TCoverageRaster::AddEdge(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  // Rows above and below the bitmap are skipped, and pixels left and right of it, but every crossing
  // with a pixel side is worked out from the edge's own ends, so a cut edge covers what it would uncut.
  const std::int64_t right = static_cast<std::int64_t>(FWidth) * kOne;
  const std::int64_t bottom = static_cast<std::int64_t>(FHeight) * kOne;
  if (y0 == y1 || (y0 <= 0 && y1 <= 0) || (y0 >= bottom && y1 >= bottom)) return;
  if (x0 >= right && x1 >= right) return;
  if (x0 <= 0 && x1 <= 0) {
    // Wholly left of the bitmap only its winding counts: as an upright edge on the left side.
    x0 = 0;
    x1 = 0;
  }
  const bool down = y1 > y0;
  const int step = down ? 1 : -1;
  const std::int64_t dx = x1 - x0;
  const std::int64_t ady = down ? y1 - y0 : y0 - y1;
  // The rows the edge runs through; going up from a row's top side it starts in the row above.
  const std::int64_t firstRow = down ? y0 >> 8 : (y0 - 1) >> 8;
  const std::int64_t lastRow = down ? (y1 - 1) >> 8 : y1 >> 8;
  const int fromRow = static_cast<int>(down ? std::max<std::int64_t>(firstRow, 0)
                                            : std::min<std::int64_t>(firstRow, FHeight - 1));
  const int toRow = static_cast<int>(down ? std::min<std::int64_t>(lastRow, FHeight - 1)
                                          : std::max<std::int64_t>(lastRow, 0));
  FMinRow = std::min(FMinRow, std::min(fromRow, toRow));
  FMaxRow = std::max(FMaxRow, std::max(fromRow, toRow));
  // Where the edge enters the first row it shows in, and the row side it leaves that row by.
  std::int64_t entry = down ? std::max<std::int64_t>(y0, 0) : std::min(y0, bottom);
  std::int64_t xa = entry == y0 ? x0 : x0 + MulFloorDiv(dx, down ? entry - y0 : y0 - entry, ady);
  std::int64_t side = down ? (static_cast<std::int64_t>(fromRow) + 1) * kOne : fromRow * std::int64_t{kOne};
  TStepper x(0, 0, 0, 1);
  bool stepping = false;
  for (int ey = fromRow;; ey += step) {
    const std::int64_t rowTop = static_cast<std::int64_t>(ey) * kOne;
    if (ey == lastRow) {
      AddRowPart(ey, xa, static_cast<int>(entry - rowTop), x1, static_cast<int>(y1 - rowTop));
      return;
    }
    if (!stepping) {
      x = TStepper(dx, down ? side - y0 : y0 - side, dx * kOne, ady);
      stepping = true;
    }
    const std::int64_t xb = x0 + x.Value();
    AddRowPart(ey, xa, static_cast<int>(entry - rowTop), xb, static_cast<int>(side - rowTop));
    if (ey == toRow) return;
    xa = xb;
    entry = side;
    side += down ? kOne : -kOne;
    x.Next();
  }
}

void TCoverageRaster::AddRowPart(int ey, std::int64_t xa, int fya, std::int64_t xb, int fyb) {
  if (fya == fyb) return;
  const std::int64_t right = static_cast<std::int64_t>(FWidth) * kOne;
  if (xa >= right && xb >= right) return;
  const int dy = fyb - fya;
  if (xa <= 0 && xb <= 0) {
    // Left of the bitmap: the winding carries into the first pixel.
    AddToCell(0, ey, dy, 0);
    return;
  }
  if (xa == xb) {
    const int ex = static_cast<int>(xa >> 8);
    AddToCell(ex, ey, dy, 2 * static_cast<int>(xa - ex * kOne) * dy);
    return;
  }
  const std::int64_t dx = xb - xa;
  if (xa < xb) {
    const std::int64_t first = xa >> 8;
    const std::int64_t last = (xb - 1) >> 8;
    if (first == last) {
      const int ex = static_cast<int>(first);
      AddToCell(ex, ey, dy, static_cast<int>(xa + xb - 2 * first * kOne) * dy);
      return;
    }
    int ex = 0, fy = fya, fx = 0;
    if (first < 0) {
      // The part left of the bitmap adds its winding to the first pixel.
      fy = fya + static_cast<int>(MulFloorDiv(dy, -xa, dx));
      AddToCell(0, ey, fy - fya, 0);
    } else {
      ex = static_cast<int>(first);
      fx = static_cast<int>(xa - first * kOne);
    }
    const int end = static_cast<int>(std::min<std::int64_t>(last, FWidth - 1));
    TStepper y(dy, (ex + 1) * std::int64_t{kOne} - xa, dy * kOne, dx);
    for (; ex < end; ++ex, y.Next()) {
      const int yb = fya + static_cast<int>(y.Value());
      AddToCell(ex, ey, yb - fy, (fx + kOne) * (yb - fy));
      fy = yb;
      fx = 0;
    }
    if (end == last) {
      AddToCell(ex, ey, fyb - fy, (fx + static_cast<int>(xb - ex * std::int64_t{kOne})) * (fyb - fy));
    } else {
      // Leaves the bitmap on the right: the last pixel up to its right side.
      const int yb = fya + static_cast<int>(y.Value());
      AddToCell(ex, ey, yb - fy, (fx + kOne) * (yb - fy));
    }
  } else {
    const std::int64_t first = (xa - 1) >> 8;
    const std::int64_t last = xb >> 8;
    if (first == last) {
      const int ex = static_cast<int>(first);
      AddToCell(ex, ey, dy, static_cast<int>(xa + xb - 2 * first * kOne) * dy);
      return;
    }
    int ex = FWidth - 1, fy = fya, fx = kOne;
    if (first > FWidth - 1) {
      // Comes in from the right: the last pixel from its right side.
      fy = fya + static_cast<int>(MulFloorDiv(dy, xa - right, -dx));
    } else {
      ex = static_cast<int>(first);
      fx = static_cast<int>(xa - first * kOne);
    }
    const int end = static_cast<int>(std::max<std::int64_t>(last, 0));
    TStepper y(dy, xa - ex * std::int64_t{kOne}, dy * kOne, -dx);
    for (; ex > end; --ex, y.Next()) {
      const int yb = fya + static_cast<int>(y.Value());
      AddToCell(ex, ey, yb - fy, fx * (yb - fy));
      fy = yb;
      fx = kOne;
    }
    if (end == last) {
      AddToCell(ex, ey, fyb - fy, (fx + static_cast<int>(xb - ex * std::int64_t{kOne})) * (fyb - fy));
    } else {
      // Leaves the bitmap on the left: the first pixel down to its left side, the rest adds its
      // winding there.
      const int yb = fya + static_cast<int>(y.Value());
      AddToCell(0, ey, yb - fy, fx * (yb - fy));
      AddToCell(0, ey, fyb - yb, 0);
    }
  }
}

void TCoverageRaster::SortCells() {
  if (FCells.empty() || FMaxRow < FMinRow) return;
  // Bucketed by row, then each row by x: rows hold few cells but for long level edges, whose cells come
  // in order or in reverse.
  const int rows = FMaxRow - FMinRow + 1;
  FRowStart.assign(static_cast<size_t>(rows) + 1, 0);
  for (const TCell& c : FCells) ++FRowStart[static_cast<size_t>(c.y - FMinRow) + 1];
  for (int r = 0; r < rows; ++r) FRowStart[r + 1] += FRowStart[r];
  FSorted.resize(FCells.size());
  FRowFill.assign(FRowStart.begin(), FRowStart.end() - 1);
  for (const TCell& c : FCells)
    FSorted[static_cast<size_t>(FRowFill[static_cast<size_t>(c.y - FMinRow)]++)] = c;
  const auto byX = [](const TCell& a, const TCell& b) { return a.x < b.x; };
  for (int r = 0; r < rows; ++r) {
    TCell* const first = FSorted.data() + FRowStart[r];
    TCell* const last = FSorted.data() + FRowStart[r + 1];
    if (last - first < 2 || std::is_sorted(first, last, byX)) continue;
    if (last - first <= 16) {
      for (TCell* i = first + 1; i != last; ++i) {
        const TCell v = *i;
        TCell* j = i;
        for (; j != first && v.x < (j - 1)->x; --j) *j = *(j - 1);
        *j = v;
      }
    } else {
      std::sort(first, last, byX);
    }
  }
}

}  // namespace sketra::raster
