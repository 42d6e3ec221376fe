#pragma once

#include <QPainterPath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sketra::raster {

// Anti-aliased coverage of a polygonal area under the non-zero or the even-odd rule. Each edge leaves a cell
// in every pixel it passes through (the winding it adds there and the exact area it cuts off); a row's pixels
// between two cells all get the running winding. So the work grows with the outline's length, not with
// the area it encloses, and the inside of a ring costs nothing. Points are rounded to 1/64 pixel, cells
// kept in 1/256 pixel and crossings rounded down, as in Qt's own filler, so the two give the same
// coverage; edges cut by the bitmap's sides too, as their crossings come from their own ends.
class TCoverageRaster {
 public:
  // Collects the cells of AArea (every subpath taken as closed) clipped to AWidth x AHeight pixels from
  // (0, 0), to be swept under the even-odd rule when AEvenOdd. False, with nothing collected, when the
  // area has curves.
  bool Rasterize(const QPainterPath& AArea, int AWidth, int AHeight, bool AEvenOdd = false);
  // The same for ARings closed rings of points, ring r from APoints[AStarts[r]] up to the next ring's
  // start (the last up to ACount).
  void Rasterize(const QPointF* APoints, const int* AStarts, int ARings, int ACount, int AWidth, int AHeight,
                 bool AEvenOdd = false);

  // Calls ARun(y, x, count, coverage) for each run of pixels of one coverage (1..255), row by row from
  // the top, left to right, and AAhead(y, x) for each cell's pixel of the row some rows below the one
  // swept, so that its pixels can be fetched from memory before they are blended.
  template <class TRun, class TAhead>
  void Sweep(TRun&& ARun, TAhead&& AAhead) const;

 private:
  struct TCell {
    std::int32_t x;
    std::int32_t y;
    std::int32_t cover;  // the winding added in the pixel, in 1/256 of a row
    std::int32_t area;   // twice the area left of the edge inside the pixel, times the cover
  };

  void Begin(int AWidth, int AHeight, bool AEvenOdd);
  void Finish();
  // Ends in cell units (1/256 pixel).
  void AddEdge(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
  // The part of an edge in row ey, from (xa, fya) to (xb, fyb), fy within the row (0..256).
  void AddRowPart(int ey, std::int64_t xa, int fya, std::int64_t xb, int fyb);
  void AddToCell(int ex, int ey, int cover, int area) {
    // A cell is only split again (the sweep adds its parts up) before its sums could overflow.
    if (ex != FCurrent.x || ey != FCurrent.y || std::abs(FCurrent.area) > (1 << 30) ||
        std::abs(FCurrent.cover) > (1 << 22)) {
      FlushCell();
      FCurrent = {ex, ey, 0, 0};
    }
    FCurrent.cover += cover;
    FCurrent.area += area;
  }
  void FlushCell() {
    if (FCurrent.cover != 0 || FCurrent.area != 0) FCells.push_back(FCurrent);
    FCurrent = {-1, -1, 0, 0};
  }
  void SortCells();

  int Coverage(std::int64_t AArea) const {
    // Full coverage is 256 * 512; Qt truncates the same way and caps at 255.
    std::int64_t c = AArea >> 9;
    if (c < 0) c = -c;
    if (FEvenOdd) {
      // Every second winding is outside, and partly covered pixels fold the same way.
      c &= 511;
      if (c > 256) return static_cast<int>(512 - c);
      return c == 256 ? 255 : static_cast<int>(c);
    }
    return c > 255 ? 255 : static_cast<int>(c);
  }

  int FWidth = 0;
  int FHeight = 0;
  bool FEvenOdd = false;
  int FMinRow = 0;
  int FMaxRow = -1;
  TCell FCurrent{-1, -1, 0, 0};
  std::vector<TCell> FCells;
  std::vector<TCell> FSorted;
  // Where each row's cells start in FSorted, from FMinRow on, and one past the last.
  std::vector<int> FRowStart;
  std::vector<int> FRowFill;  // the next free place of each row while sorting
};

template <class TRun, class TAhead>
void TCoverageRaster::Sweep(TRun&& ARun, TAhead&& AAhead) const {
  constexpr size_t kAhead = 4;
  for (size_t r = 0; r + 1 < FRowStart.size(); ++r) {
    const int y = FMinRow + static_cast<int>(r);
    if (r + kAhead + 1 < FRowStart.size()) {
      const TCell* a = FSorted.data() + FRowStart[r + kAhead];
      const TCell* const aend = FSorted.data() + FRowStart[r + kAhead + 1];
      int last = -1000;
      for (; a != aend; ++a)
        if (a->x > last + 8) AAhead(y + static_cast<int>(kAhead), last = a->x);
    }
    const TCell* c = FSorted.data() + FRowStart[r];
    const TCell* const end = FSorted.data() + FRowStart[r + 1];
    std::int64_t cover = 0;
    while (c != end) {
      const int x = c->x;
      std::int64_t area = 0;
      do {
        cover += c->cover;
        area += c->area;
        ++c;
      } while (c != end && c->x == x);
      const int here = Coverage(cover * 512 - area);
      if (here != 0) ARun(y, x, 1, here);
      const int next = c != end ? c->x : FWidth;
      if (next > x + 1 && cover != 0) {
        const int run = Coverage(cover * 512);
        if (run != 0) ARun(y, x + 1, next - x - 1, run);
      }
    }
  }
}

}  // namespace sketra::raster
