// The sheets' tiles: each sheet other than the current one kept as 64-pixel tiles per zoom level,
// made where the view has shown them and dropped where the sheet changed.
#include "canvas/TViewCompositor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/ViewCompositorParts.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextItem.h"
#include "platform/layers/TBitmapLayer.h"
#include "platform/layers/TCustomLayer.h"
#include "platform/raster/BlendRows.h"
#include "sheets/TInkLayer.h"

using sketra::view::PartOf;
using sketra::view::TMappingGuard;

namespace {

int FloorDiv(int AValue, int ADivisor) {
  return AValue >= 0 ? AValue / ADivisor : -((-AValue + ADivisor - 1) / ADivisor);
}

// Clears 8 pixels of the scratch with plain stores: the compiler turns a memset this short into a
// string instruction whose start-up costs more than the clearing.
inline void ClearGroup(quint32* AGroup) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(AGroup), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(AGroup + 4), zero);
#else
  std::memset(AGroup, 0, 32);
#endif
}

// How many groups a row's mask marks: a table, as the build does not assume the popcnt instruction.
constexpr std::array<quint8, 256> kMarked = [] {
  std::array<quint8, 256> table{};
  for (unsigned m = 0; m < 256; ++m) table[m] = static_cast<quint8>(std::popcount(m));
  return table;
}();

inline int Marked(unsigned AMask) {
  return kMarked[AMask & 0xFFu];
}

quint64 TileIndex(int ATx, int ATy) {
  return (static_cast<quint64>(static_cast<quint32>(ATx)) << 32) | static_cast<quint32>(ATy);
}

// The first and last columns and rows of the tiles placed from AOrigin that ARect meets.
struct TTileSpan {
  int X0, X1, Y0, Y1;
};

TTileSpan TilesMeeting(const QRect& ARect, const QPoint& AOrigin) {
  constexpr int k = TViewCompositor::kTileSize;
  return {FloorDiv(ARect.left() - AOrigin.x(), k), FloorDiv(ARect.right() - AOrigin.x(), k),
          FloorDiv(ARect.top() - AOrigin.y(), k), FloorDiv(ARect.bottom() - AOrigin.y(), k)};
}

}  // namespace

TViewCompositor::TTileKey TViewCompositor::CurrentTileKey() const {
  return TTileKey{FMapping.ScaleX, FMapping.ScaleY, FMapping.OffsetX - std::floor(FMapping.OffsetX),
                  FMapping.OffsetY - std::floor(FMapping.OffsetY)};
}

QPoint TViewCompositor::TileOrigin() const {
  return QPoint(static_cast<int>(std::floor(FMapping.OffsetX)),
                static_cast<int>(std::floor(FMapping.OffsetY)));
}

void TViewCompositor::RebuildRuns(const TCustomLayer* ACurrentWash) {
  ++FSerial;
  FSegments.clear();
  FRunOf.clear();
  const TCustomLayer* head = nullptr;
  for (size_t i = 0; i < FLayers.size();) {
    if (!FLayers[i]->PaintsOwnState()) {
      FSegments.push_back({i, i + 1, nullptr});
      head = FLayers[i];
      ++i;
      continue;
    }
    size_t end = i;
    while (end < FLayers.size() && FLayers[end]->PaintsOwnState()) ++end;
    TRun& run = FRuns[head];
    run.Seen = FSerial;
    const auto first = FLayers.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last = FLayers.begin() + static_cast<std::ptrdiff_t>(end);
    if (!std::equal(run.Members.begin(), run.Members.end(), first, last)) {
      // Another set or order of layers: tiles painted from the old one are no use.
      for (auto& [key, set] : run.Sets) DropSet(set);
      run.Sets.clear();
      run.Members.assign(first, last);
      run.Shown.clear();
      for (const TCustomLayer* layer : run.Members) run.Shown.push_back(layer->Visible() ? 1 : 0);
    }
    run.Current = head != nullptr && head == ACurrentWash;
    FSegments.push_back({i, end, &run});
    for (size_t k = i; k < end; ++k) FRunOf[FLayers[k]] = TRunPlace{&run, k - i};
    i = end;
  }
  for (auto it = FRuns.begin(); it != FRuns.end();) {
    if (it->second.Seen != FSerial) {
      for (auto& [key, set] : it->second.Sets) DropSet(set);
      it = FRuns.erase(it);
    } else {
      ++it;
    }
  }
  FRebuildRuns = false;
}

void TViewCompositor::ReconcileShown(TRun& ARun, const QRect& AView) {
  if (std::none_of(ARun.Members.begin(), ARun.Members.end(),
                   [](const TCustomLayer* l) { return l->Visible(); }))
    return;
  for (size_t k = 0; k < ARun.Members.size(); ++k) {
    const char shown = ARun.Members[k]->Visible() ? 1 : 0;
    if (shown == ARun.Shown[k]) continue;
    ARun.Shown[k] = shown;
    SpoilRun(ARun, PaintBounds(ARun.Members[k], AView));
  }
}

namespace {

quint64 ChunkIndex(int ATx, int ATy) {
  return TileIndex(ATx >> 3, ATy >> 3);
}

quint64 ChunkBit(int ATx, int ATy) {
  return quint64{1} << ((ATx & 7) + 8 * (ATy & 7));
}

}  // namespace

bool TViewCompositor::TTileSet::IsMade(int ATx, int ATy) const {
  const auto it = Made.find(ChunkIndex(ATx, ATy));
  return it != Made.end() && (it->second & ChunkBit(ATx, ATy)) != 0;
}

void TViewCompositor::TTileSet::SetMade(int ATx, int ATy) {
  Made[ChunkIndex(ATx, ATy)] |= ChunkBit(ATx, ATy);
}

void TViewCompositor::TTileSet::Unmake(int ATx0, int ATy0, int ATx1, int ATy1) {
  if (ATx1 < ATx0 || ATy1 < ATy0) return;
  // The bits of one chunk's tiles that lie in the range.
  auto inRange = [&](int ACx, int ACy) {
    quint64 bits = 0;
    for (int y = std::max(ATy0, ACy * 8); y <= std::min(ATy1, ACy * 8 + 7); ++y)
      for (int x = std::max(ATx0, ACx * 8); x <= std::min(ATx1, ACx * 8 + 7); ++x) bits |= ChunkBit(x, y);
    return bits;
  };
  const int cx0 = ATx0 >> 3, cx1 = ATx1 >> 3, cy0 = ATy0 >> 3, cy1 = ATy1 >> 3;
  auto clear = [&](std::unordered_map<quint64, quint64>::iterator AIt, int ACx, int ACy) {
    AIt->second &= ~inRange(ACx, ACy);
    return AIt->second == 0 ? Made.erase(AIt) : std::next(AIt);
  };
  if (static_cast<qint64>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<qint64>(Made.size())) {
    for (auto it = Made.begin(); it != Made.end();) {
      const int cx = static_cast<qint32>(it->first >> 32), cy = static_cast<qint32>(it->first & 0xFFFFFFFFu);
      it = cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1 ? clear(it, cx, cy) : std::next(it);
    }
    return;
  }
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      if (const auto it = Made.find(TileIndex(cx, cy)); it != Made.end()) clear(it, cx, cy);
}

void TViewCompositor::DropSet(TTileSet& ASet) {
  FTileBytes -= ASet.Bytes;
  ASet.Bytes = 0;
  ASet.Tiles.clear();
  ASet.Made.clear();
}

void TViewCompositor::SpoilRun(TRun& ARun, const QRect& AViewRect) {
  if (ARun.Sets.empty()) return;
  const TTileKey key = CurrentTileKey();
  // Other zoom levels are painted again when next shown rather than mapped here.
  for (auto it = ARun.Sets.begin(); it != ARun.Sets.end();) {
    if (it->first < key || key < it->first) {
      DropSet(it->second);
      it = ARun.Sets.erase(it);
    } else {
      ++it;
    }
  }
  const auto it = ARun.Sets.find(key);
  if (it == ARun.Sets.end() || AViewRect.isEmpty()) return;
  TTileSet& set = it->second;
  const QPoint o = TileOrigin();
  const QRect r = AViewRect.adjusted(-1, -1, 1, 1);
  const auto [tx0, tx1, ty0, ty1] = TilesMeeting(r, o);
  const qint64 span = static_cast<qint64>(tx1 - tx0 + 1) * (ty1 - ty0 + 1);
  set.Unmake(tx0, ty0, tx1, ty1);
  auto drop = [&](std::unordered_map<quint64, TTile>::iterator AIt) {
    set.Bytes -= AIt->second.Bytes;
    FTileBytes -= AIt->second.Bytes;
    return set.Tiles.erase(AIt);
  };
  if (span > static_cast<qint64>(set.Tiles.size())) {
    for (auto t = set.Tiles.begin(); t != set.Tiles.end();) {
      const int tx = static_cast<qint32>(t->first >> 32), ty = static_cast<qint32>(t->first & 0xFFFFFFFFu);
      if (tx >= tx0 && tx <= tx1 && ty >= ty0 && ty <= ty1)
        t = drop(t);
      else
        ++t;
    }
    return;
  }
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx)
      if (const auto t = set.Tiles.find(TileIndex(tx, ty)); t != set.Tiles.end()) drop(t);
}

QRegion TViewCompositor::WholeTiles(const QRegion& ARegion) const {
  const QPoint o = TileOrigin();
  QRegion tiles;
  for (const QRect& r : ARegion) {
    const auto [tx0, tx1, ty0, ty1] = TilesMeeting(r, o);
    tiles += QRect(o.x() + tx0 * kTileSize, o.y() + ty0 * kTileSize, (tx1 - tx0 + 1) * kTileSize,
                   (ty1 - ty0 + 1) * kTileSize);
  }
  return tiles;
}

QRegion TViewCompositor::MissingTiles(TRun& ARun, const QRegion& ARegion, const QRect& AView) {
  TTileSet& set = ARun.Sets[CurrentTileKey()];
  set.LastUse = FPaintSerial;
  const QPoint o = TileOrigin();
  QRegion missing;
  for (const QRect& rect : ARegion) {
    const QRect r = rect.intersected(AView);
    if (r.isEmpty()) continue;
    const auto [tx0, tx1, ty0, ty1] = TilesMeeting(r, o);
    for (int ty = ty0; ty <= ty1; ++ty) {
      int from = tx0;
      for (int tx = tx0; tx <= tx1 + 1; ++tx) {
        if (tx <= tx1 && !set.IsMade(tx, ty)) continue;
        if (tx > from)
          missing +=
              QRect(o.x() + from * kTileSize, o.y() + ty * kTileSize, (tx - from) * kTileSize, kTileSize);
        from = tx + 1;
      }
    }
  }
  return missing;
}

void TViewCompositor::MakeTiles(TRun& ARun, const QRegion& AMissing, const TViewContent& AContent,
                                const QRect& AView) {
  TTileSet& set = ARun.Sets[CurrentTileKey()];
  const QPoint o = TileOrigin();
  {
    size_t adding = 0;
    for (const QRect& block : AMissing)
      adding +=
          static_cast<size_t>(block.width() / kTileSize) * static_cast<size_t>(block.height() / kTileSize);
    set.Tiles.reserve(set.Tiles.size() + adding);
  }
  UpdateReach(ARun, AView);
  // Each band of missing tiles is painted at once, so that a layer is painted once per band rather
  // than once per tile, and then cut into tiles. Only tiles that some shown member reaches can hold
  // anything: only those are cleared, painted and looked at, in a scratch image kept between paints.
  for (const QRect& block : AMissing) {
    const int columns = block.width() / kTileSize;
    const int rows = block.height() / kTileSize;
    std::vector<char> reached(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    // Where the members may draw, in the scratch's groups: what the painting marks, and for ink
    // and for painting that does not say where it draws, all that the member reaches.
    FTouched.Reset(block.width(), block.height());
    // Each ink member's blocks, where it may draw when it does not say.
    std::vector<std::vector<QRect>> inkBlocks(ARun.Members.size());
    bool anyReached = false;
    auto mark = [&](const QRect& AReach) {
      const QRect r = AReach.intersected(block);
      if (r.isEmpty()) return;
      anyReached = true;
      const int c0 = (r.left() - block.left()) / kTileSize, c1 = (r.right() - block.left()) / kTileSize;
      const int r0 = (r.top() - block.top()) / kTileSize, r1 = (r.bottom() - block.top()) / kTileSize;
      for (int row = r0; row <= r1; ++row) std::fill_n(reached.begin() + row * columns + c0, c1 - c0 + 1, 1);
    };
    for (size_t k = 0; k < ARun.Members.size(); ++k) {
      if (ARun.Shown[k] == 0 || !ARun.Reach[k].intersects(block)) continue;
      if (const auto* layer = dynamic_cast<const TInkLayer*>(ARun.Members[k])) {
        // Ink covers the picture but lies only in its blocks.
        const TFloatRect loc = layer->GetAdjustedLocation();
        const double sx = layer->Width() > 0 ? (loc.Right - loc.Left) / layer->Width() : 1.0;
        const double sy = layer->Height() > 0 ? (loc.Bottom - loc.Top) / layer->Height() : 1.0;
        for (const QRect& b : layer->BlockRects()) {
          const QRect reach =
              QRectF(loc.Left + b.x() * sx, loc.Top + b.y() * sy, b.width() * sx, b.height() * sy)
                  .toAlignedRect()
                  .adjusted(-2, -2, 2, 2);
          if (!reach.intersects(block)) continue;
          mark(reach);
          inkBlocks[k].push_back(reach.intersected(block).translated(-block.topLeft()));
        }
        continue;
      }
      mark(ARun.Reach[k]);
    }
    const int tx0 = FloorDiv(block.x() - o.x(), kTileSize);
    const int ty0 = FloorDiv(block.y() - o.y(), kTileSize);
    if (anyReached) {
      if (FScratch.Width() < block.width() || FScratch.Height() < block.height())
        FScratch.SetSize(std::max(FScratch.Width(), block.width()),
                         std::max(FScratch.Height(), block.height()));
      QImage& scratch = FScratch.Image();
      // The scratch is kept clear between uses (each tile is cleared as it is cut out), so that only
      // tiles that got ink or items cost a clearing.
      TBitmap32 canvas = PartOf(scratch, QRect(0, 0, block.width(), block.height()));
      canvas.TrackTouches(&FTouched);
      const TMappingGuard moved(AContent.Layers, block.topLeft());
      for (size_t k = 0; k < ARun.Members.size(); ++k) {
        if (ARun.Shown[k] == 0 || !ARun.Reach[k].intersects(block)) continue;
        ARun.Members[k]->Paint(canvas);
        if (!FTouched.TakeUnknown()) continue;
        // Painting that did not say where it drew is looked for in every tile it reaches, as a
        // blur or a rounded edge may spill a pixel past the bounds it gives.
        const auto tiles = [](const QRect& AReach) {
          const int left = AReach.left() / kTileSize * kTileSize, top = AReach.top() / kTileSize * kTileSize;
          return QRect(QPoint(left, top), QPoint((AReach.right() / kTileSize + 1) * kTileSize - 1,
                                                 (AReach.bottom() / kTileSize + 1) * kTileSize - 1));
        };
        if (dynamic_cast<const TInkLayer*>(ARun.Members[k]) != nullptr) {
          for (const QRect& reach : inkBlocks[k]) FTouched.MarkRect(tiles(reach));
        } else if (const QRect reach = ARun.Reach[k].intersected(block); !reach.isEmpty()) {
          FTouched.MarkRect(tiles(reach.translated(-block.topLeft())));
        }
      }
    }
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < columns; ++col) {
        ++FTileRenderCount;
        TTile tile;
        if (reached[static_cast<size_t>(row * columns + col)] != 0) {
          QImage& scratch = FScratch.Image();
          const qsizetype stride = scratch.bytesPerLine() / 4;
          quint32* top = reinterpret_cast<quint32*>(scratch.scanLine(row * kTileSize)) + col * kTileSize;
          // Only the groups painting may have drawn in are read back.
          quint8 touched[kTileSize];
          for (int y = 0; y < kTileSize; ++y) touched[y] = FTouched.Marks(row * kTileSize + y, col);
          quint8 masks[kTileSize];
          const int marked = sketra::raster::MarkGroups(top, stride, kTileSize, masks, touched);
          if (marked != 0) {
            const size_t words = kTileSize / 4 + static_cast<size_t>(marked) * 8;
            tile.Data = std::make_unique_for_overwrite<quint32[]>(words);
            tile.Bytes = static_cast<quint32>(words * 4);
            std::memcpy(tile.Data.get(), masks, kTileSize);
            quint32* out = tile.Data.get() + kTileSize / 4;
            // Only the marked groups are copied, and cleared: the rest of the scratch is clear already.
            for (int y = 0; y < kTileSize; ++y) {
              quint32* line = top + y * stride;
              for (unsigned m = masks[y]; m != 0; m &= m - 1, out += 8) {
                quint32* group = line + std::countr_zero(m) * 8;
                std::memcpy(out, group, 32);
                ClearGroup(group);
              }
            }
            set.Bytes += tile.Bytes;
            FTileBytes += tile.Bytes;
          }
        }
        set.SetMade(tx0 + col, ty0 + row);
        if (tile.Data) set.Tiles[TileIndex(tx0 + col, ty0 + row)] = std::move(tile);
      }
    }
  }
}

void TViewCompositor::EnsureAllTiles(const std::vector<const TSegment*>& ASegments, const QRegion& ARegion,
                                     const TViewContent& AContent, const QRect& AView) {
  std::vector<std::pair<TRun*, QRegion>> missing;
  for (const TSegment* segment : ASegments) {
    if (segment->Run == nullptr) continue;
    QRegion tiles = MissingTiles(*segment->Run, ARegion, AView);
    if (!tiles.isEmpty()) missing.emplace_back(segment->Run, std::move(tiles));
  }
  if (missing.empty()) return;
  // Here, on the thread that composes: made on another, the tiles and the scratch would have to travel
  // between the processors' caches, which costs more than the painting gains from being handed on.
  for (const auto& [run, tiles] : missing) MakeTiles(*run, tiles, AContent, AView);
}

namespace {

// The part APart of a tile placed at ATileRect, blended into ABits (ABytesPerLine apart).
void BlendTile(const quint8* AGroups, const quint32* APacked, const QRect& ATileRect, const QRect& APart,
               uchar* ABits, qsizetype ABytesPerLine) {
  constexpr int kTile = TViewCompositor::kTileSize;
  static_assert(kTile == 64, "a row's groups are one byte");
  const int sx = APart.x() - ATileRect.x();
  const int ex = sx + APart.width();
  // The groups the part's columns cover whole, and the ones it cuts at its edges.
  const unsigned inner = (0xFFu << ((sx + 7) / 8)) & (0xFFu >> (8 - ex / 8)) & 0xFFu;
  const unsigned met = (0xFFu << (sx / 8)) & (0xFFu >> (7 - (ex - 1) / 8)) & 0xFFu;
  const unsigned cut = met & ~inner;
  // The packed groups of the rows above the part come first.
  const quint32* src = APacked;
  for (int row = 0; row < APart.top() - ATileRect.y(); ++row) src += 8 * Marked(AGroups[row]);
  for (int y = APart.top(); y <= APart.bottom(); ++y) {
    const unsigned all = AGroups[y - ATileRect.y()];
    const unsigned mask = all & met;
    if (mask != 0) {
      // Pixel sx of the tile's row.
      quint32* line = reinterpret_cast<quint32*>(ABits + y * ABytesPerLine) + APart.x();
      // Within the whole groups every marked group is blended, so they follow one another.
      if (const unsigned whole = mask & inner; whole != 0) {
        const int g0 = std::countr_zero(whole);
        sketra::raster::BlendPackedGroups(line + (g0 * 8 - sx), src + 8 * Marked(all & ((1u << g0) - 1)),
                                          whole >> g0);
      }
      for (unsigned edge = mask & cut; edge != 0; edge &= edge - 1) {
        const int g = std::countr_zero(edge);
        const int from = std::max(sx, g * 8), to = std::min(ex, g * 8 + 8);
        sketra::raster::BlendRow(line + (from - sx), src + 8 * Marked(all & ((1u << g) - 1)) + (from - g * 8),
                                 to - from);
      }
    }
    src += 8 * Marked(all);
  }
}

// Washes laid one over another as one premultiplied colour: a colour over another and the two over
// what lies under them give what the colours laid in turn give, but for rounding, which here happens
// once.
struct TFold {
  double R = 0, G = 0, B = 0, A = 0;
  bool Any = false;

  void Over(quint32 APremultiplied) {
    const double keep = (255 - qAlpha(APremultiplied)) / 255.0;
    R = qRed(APremultiplied) + R * keep;
    G = qGreen(APremultiplied) + G * keep;
    B = qBlue(APremultiplied) + B * keep;
    A = qAlpha(APremultiplied) + A * keep;
    Any = true;
  }
  // Blends what was folded over AArea and starts again.
  void Lay(uchar* ABits, qsizetype ABytesPerLine, const QRect& AArea) {
    if (Any && !AArea.isEmpty()) {
      const auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
      sketra::raster::BlendSolidRect(
          reinterpret_cast<quint32*>(ABits + AArea.y() * ABytesPerLine) + AArea.x(), ABytesPerLine / 4,
          AArea.width(), AArea.height(), qRgba(c(R), c(G), c(B), c(A)));
    }
    *this = TFold();
  }
};

}  // namespace

void TViewCompositor::BlendTiles(TRun& ARun, QImage& ATarget, const QRect& AArea, const QPoint& AOrigin) {
  const auto it = ARun.Sets.find(CurrentTileKey());
  if (it == ARun.Sets.end()) return;
  const TTileSet& set = it->second;
  // Tiles are placed in view coordinates; the target's top left lies at AOrigin.
  const QPoint o = TileOrigin() - AOrigin;
  const QRect r = AArea.intersected(ATarget.rect());
  if (r.isEmpty()) return;
  const auto [tx0, tx1, ty0, ty1] = TilesMeeting(r, o);
  // Once per call: a narrow strip blends many short rows.
  uchar* bits = ATarget.bits();
  const qsizetype bpl = ATarget.bytesPerLine();
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) {
      const auto t = set.Tiles.find(TileIndex(tx, ty));
      if (t == set.Tiles.end() || !t->second.Data) continue;
      const QRect tileRect(o.x() + tx * kTileSize, o.y() + ty * kTileSize, kTileSize, kTileSize);
      BlendTile(t->second.Groups(), t->second.Packed(), tileRect, tileRect.intersected(r), bits, bpl);
    }
  }
}

size_t TViewCompositor::WashChain(const std::vector<const TSegment*>& ASegments, size_t AFrom,
                                  const QRect& APart, std::vector<quint32>& AColours, QRect& AArea) const {
  AColours.clear();
  AArea = QRect();
  QRect unclipped;
  int washes = 0, runs = 0;
  size_t end = AFrom;
  for (size_t s = AFrom; s < ASegments.size(); ++s) {
    const TSegment* segment = ASegments[s];
    if (s > AFrom && segment->Begin == FSplit) break;
    if (segment->Run != nullptr) {
      if (segment->Run->Current) break;
      AColours.push_back(0);
      ++runs;
      end = s + 1;
      continue;
    }
    const TCustomLayer* layer = FLayers[segment->Begin];
    QRect area;
    TColor32 colour = 0;
    if (!layer->SolidFill(area, colour)) break;
    const QRect clipped = area.intersected(APart);
    if (layer->Visible() && AlphaComponent(colour) != 0 && !clipped.isEmpty()) {
      if (washes > 0 && area != unclipped) break;
      unclipped = area;
      AArea = clipped;
      ++washes;
      AColours.push_back(qPremultiply(colour));
    } else {
      AColours.push_back(0);
    }
    end = s + 1;
  }
  // With no wash to fold (all shown at no strength) the sheets' tiles are still laid tile by tile,
  // each tile through every sheet while it is in the processor's cache, as with washes between them.
  return washes >= 2 || (washes == 0 && runs >= 2) ? end : AFrom;
}

void TViewCompositor::LayWashChain(const std::vector<const TSegment*>& ASegments, size_t AFrom, size_t ATo,
                                   const std::vector<quint32>& AColours, const QRect& AWashArea,
                                   QImage& ATarget, const QRect& AArea, const QPoint& AOrigin) {
  const QRect r = AArea.intersected(ATarget.rect());
  if (r.isEmpty()) return;
  const TTileKey key = CurrentTileKey();
  std::vector<const TTileSet*> sets(ATo - AFrom, nullptr);
  for (size_t s = AFrom; s < ATo; ++s) {
    if (ASegments[s]->Run == nullptr) continue;
    const auto it = ASegments[s]->Run->Sets.find(key);
    if (it != ASegments[s]->Run->Sets.end()) sets[s - AFrom] = &it->second;
  }
  const QPoint o = TileOrigin() - AOrigin;
  const auto [tx0, tx1, ty0, ty1] = TilesMeeting(r, o);
  uchar* bits = ATarget.bits();
  const qsizetype bpl = ATarget.bytesPerLine();
  // Tile by tile: the washes between two sheets that hold something there (or the chain's ends) are
  // blended as one.
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) {
      const QRect tileRect(o.x() + tx * kTileSize, o.y() + ty * kTileSize, kTileSize, kTileSize);
      const QRect part = tileRect.intersected(r);
      const QRect washed = part.intersected(AWashArea);
      TFold fold;
      for (size_t s = AFrom; s < ATo; ++s) {
        if (const TTileSet* set = sets[s - AFrom]) {
          const auto t = set->Tiles.find(TileIndex(tx, ty));
          if (t == set->Tiles.end() || !t->second.Data) continue;
          fold.Lay(bits, bpl, washed);
          BlendTile(t->second.Groups(), t->second.Packed(), tileRect, part, bits, bpl);
        } else if (AColours[s - AFrom] != 0) {
          fold.Over(AColours[s - AFrom]);
        }
      }
      fold.Lay(bits, bpl, washed);
    }
  }
}

void TViewCompositor::UpdateReach(TRun& ARun, const QRect& AView) {
  if (ARun.ReachSerial == FPaintSerial && ARun.Reach.size() == ARun.Members.size()) return;
  ARun.Reach.resize(ARun.Members.size());
  for (size_t k = 0; k < ARun.Members.size(); ++k) ARun.Reach[k] = PaintBounds(ARun.Members[k], AView);
  ARun.ReachSerial = FPaintSerial;
}

void TViewCompositor::PaintRun(const TRun& ARun, TBitmap32& APart, const QRect& AInView) {
  const QRect rect = APart.Image().rect();
  if (rect.isEmpty()) return;
  auto reaches = [&](size_t k) { return ARun.Members[k]->Visible() && ARun.Reach[k].intersects(AInView); };
  bool any = false;
  for (size_t k = 0; k < ARun.Members.size() && !any; ++k) any = reaches(k);
  if (!any) return;
  if (FRunScratch.Width() < rect.width() || FRunScratch.Height() < rect.height())
    FRunScratch.SetSize(std::max(FRunScratch.Width(), rect.width()),
                        std::max(FRunScratch.Height(), rect.height()));
  QImage& scratch = FRunScratch.Image();
  for (int y = 0; y < rect.height(); ++y)
    std::memset(scratch.scanLine(y), 0, static_cast<size_t>(rect.width()) * 4);
  TBitmap32 canvas = PartOf(scratch, rect);
  // Visible is asked again: a layer may hide another while it paints.
  for (size_t k = 0; k < ARun.Members.size(); ++k)
    if (reaches(k)) ARun.Members[k]->Paint(canvas);
  QImage& target = APart.Image();
  for (int y = 0; y < rect.height(); ++y)
    sketra::raster::BlendRow(reinterpret_cast<quint32*>(target.scanLine(y)),
                             reinterpret_cast<const quint32*>(scratch.constScanLine(y)), rect.width());
}

void TViewCompositor::TrimTiles(const QRect& AView) {
  if (FTileBytes <= FTileBudget) return;
  const TTileKey key = CurrentTileKey();
  // Other zoom levels first, the longest unused first.
  std::vector<std::pair<quint64, std::pair<TRun*, TTileKey>>> others;
  for (auto& [head, run] : FRuns)
    for (auto& [k, set] : run.Sets)
      if (k < key || key < k) others.push_back({set.LastUse, {&run, k}});
  std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [use, where] : others) {
    if (FTileBytes <= FTileBudget) return;
    const auto it = where.first->Sets.find(where.second);
    DropSet(it->second);
    where.first->Sets.erase(it);
  }
  // Then what lies out of sight at this one.
  const QPoint o = TileOrigin();
  const QRect keep = AView.adjusted(-kTileSize, -kTileSize, kTileSize, kTileSize);
  for (auto& [head, run] : FRuns) {
    const auto it = run.Sets.find(key);
    if (it == run.Sets.end()) continue;
    TTileSet& set = it->second;
    for (auto t = set.Tiles.begin(); t != set.Tiles.end();) {
      const int tx = static_cast<qint32>(t->first >> 32), ty = static_cast<qint32>(t->first & 0xFFFFFFFFu);
      if (QRect(o.x() + tx * kTileSize, o.y() + ty * kTileSize, kTileSize, kTileSize).intersects(keep)) {
        ++t;
        continue;
      }
      // Out of sight an empty tile stays made: it costs nothing, and stays right until the sheet
      // changes there.
      set.Unmake(tx, ty, tx, ty);
      set.Bytes -= t->second.Bytes;
      FTileBytes -= t->second.Bytes;
      t = set.Tiles.erase(t);
    }
  }
}
