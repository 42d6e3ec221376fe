#include "sheets/TInkLayer.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "platform/layers/TLayerCollection.h"
#include "platform/raster/BlendRows.h"
#include "platform/raster/TouchedGroups.h"

namespace {

bool BlockHasInk(const QImage& AImage, const QRect& AArea) {
  for (int y = AArea.top(); y <= AArea.bottom(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(AImage.constScanLine(y));
    for (int x = AArea.left(); x <= AArea.right(); ++x)
      if (row[x] != 0) return true;
  }
  return false;
}

// Whether premultiplying keeps a straight pixel: unpremultiplying APremultiplied gives it back.
// Opaque and empty pixels, most of any ink, need no division.
inline bool KeepsValue(quint32 AStraight, quint32 APremultiplied) {
  return AStraight == 0 || qAlpha(AStraight) == 255 || qUnpremultiply(APremultiplied) == AStraight;
}

}  // namespace

void TInkLayer::Damage(const QRect& AArea) {
  FDamage |= AArea;
  if (FScaledBlocks.empty() && FBlockGroups.empty()) return;
  const QRect area = AArea.intersected(BoundsRect());
  if (area.isEmpty()) return;
  // The scaled copies and the groups of the blocks written are made again when next drawn.
  for (int r = area.top() / kBlockSize; r <= area.bottom() / kBlockSize; ++r)
    for (int c = area.left() / kBlockSize; c <= area.right() / kBlockSize; ++c) {
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(Columns()) + static_cast<size_t>(c);
      if (i < FScaledBlocks.size()) FScaledBlocks[i].reset();
      if (i < FBlockGroups.size()) FBlockGroups[i].reset();
    }
}

const quint8* TInkLayer::BlockGroups(int AColumn, int ARow) const {
  const QImage* block = Block(AColumn, ARow);
  if (block == nullptr) return nullptr;
  if (FBlockGroups.size() != FBlocks.size()) {
    FBlockGroups.clear();
    FBlockGroups.resize(FBlocks.size());
  }
  auto& slot =
      FBlockGroups[static_cast<size_t>(ARow) * static_cast<size_t>(Columns()) + static_cast<size_t>(AColumn)];
  if (slot) return slot->data();
  slot = std::make_unique<std::array<quint8, kBlockSize>>();
  slot->fill(0);
  const auto* top = reinterpret_cast<const quint32*>(block->constBits());
  const qsizetype stride = block->bytesPerLine() / 4;
  if (block->width() == kBlockSize) {
    sketra::raster::MarkGroups(top, stride, block->height(), slot->data());
  } else {
    for (int y = 0; y < block->height(); ++y)
      for (int x = 0; x < block->width(); ++x)
        if (top[y * stride + x] != 0) (*slot)[static_cast<size_t>(y)] |= static_cast<quint8>(1u << (x / 8));
  }
  return slot->data();
}

const QImage* TInkLayer::ScaledBlock(int AColumn, int ARow, int AFactor) const {
  const QImage* block = Block(AColumn, ARow);
  if (block == nullptr) return nullptr;
  if (FScaledFactor != AFactor || FScaledBlocks.size() != FBlocks.size()) {
    FScaledBlocks.clear();
    FScaledBlocks.resize(FBlocks.size());
    FScaledFactor = AFactor;
  }
  auto& slot = FScaledBlocks[static_cast<size_t>(ARow) * static_cast<size_t>(Columns()) +
                             static_cast<size_t>(AColumn)];
  if (slot) return slot.get();
  // Each pixel the mean of the AFactor x AFactor pixels it stands for (premultiplied, so a box filter
  // keeps thin ink visible instead of skipping it as sampling would).
  const int w = (block->width() + AFactor - 1) / AFactor;
  const int h = (block->height() + AFactor - 1) / AFactor;
  auto scaled = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<quint32*>(scaled->scanLine(y));
    for (int x = 0; x < w; ++x) {
      quint32 sum[4] = {0, 0, 0, 0};
      int count = 0;
      for (int sy = y * AFactor; sy < std::min(block->height(), (y + 1) * AFactor); ++sy) {
        const auto* in = reinterpret_cast<const quint32*>(block->constScanLine(sy));
        for (int sx = x * AFactor; sx < std::min(block->width(), (x + 1) * AFactor); ++sx) {
          const quint32 v = in[sx];
          sum[0] += v & 0xFF;
          sum[1] += (v >> 8) & 0xFF;
          sum[2] += (v >> 16) & 0xFF;
          sum[3] += v >> 24;
          ++count;
        }
      }
      const auto mean = [count](quint32 ASum) {
        return (ASum + static_cast<quint32>(count) / 2) / static_cast<quint32>(count);
      };
      out[x] = mean(sum[0]) | (mean(sum[1]) << 8) | (mean(sum[2]) << 16) | (mean(sum[3]) << 24);
    }
  }
  slot = std::move(scaled);
  return slot.get();
}

void TInkLayer::SetSize(int AWidth, int AHeight) {
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  FScaledBlocks.clear();
  FBlockGroups.clear();
  FBlocks.clear();
  FBlocks.resize(static_cast<size_t>(Columns()) * static_cast<size_t>(Rows()));
  FExact.clear();
  FExact.resize(FBlocks.size());
  Damage(BoundsRect());
}

QImage* TInkLayer::Block(int AColumn, int ARow) const {
  return FBlocks[Slot(AColumn, ARow)].get();
}

QImage* TInkLayer::ExactBlock(int AColumn, int ARow) const {
  return FExact[Slot(AColumn, ARow)].get();
}

QImage& TInkLayer::EnsureExactBlock(int AColumn, int ARow) {
  auto& slot = FExact[Slot(AColumn, ARow)];
  if (!slot) {
    // Until now every pixel of the block was one that premultiplying keeps.
    const QImage& block = *Block(AColumn, ARow);
    slot = std::make_unique<QImage>(block.width(), block.height(), QImage::Format_ARGB32);
    for (int y = 0; y < block.height(); ++y) {
      const auto* src = reinterpret_cast<const quint32*>(block.constScanLine(y));
      auto* dst = reinterpret_cast<quint32*>(slot->scanLine(y));
      for (int x = 0; x < block.width(); ++x) dst[x] = qUnpremultiply(src[x]);
    }
  }
  return *slot;
}

QImage& TInkLayer::EnsureBlock(int AColumn, int ARow) {
  auto& slot = FBlocks[Slot(AColumn, ARow)];
  if (!slot) {
    const int w = std::min(kBlockSize, FWidth - AColumn * kBlockSize);
    const int h = std::min(kBlockSize, FHeight - ARow * kBlockSize);
    slot = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    slot->fill(0);
  }
  return *slot;
}

TColor32 TInkLayer::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  const QImage* block = Block(X / kBlockSize, Y / kBlockSize);
  if (block == nullptr) return 0;
  if (const QImage* exact = ExactBlock(X / kBlockSize, Y / kBlockSize))
    return reinterpret_cast<const quint32*>(exact->constScanLine(Y % kBlockSize))[X % kBlockSize];
  const quint32 v = reinterpret_cast<const quint32*>(block->constScanLine(Y % kBlockSize))[X % kBlockSize];
  return qUnpremultiply(v);
}

void TInkLayer::Fill(TColor32 AColor) {
  const quint32 premultiplied = qPremultiply(AColor);
  const bool kept = KeepsValue(AColor, premultiplied);
  for (int r = 0; r < Rows(); ++r)
    for (int c = 0; c < Columns(); ++c) {
      FExact[Slot(c, r)].reset();
      if (AColor == 0) {
        FBlocks[Slot(c, r)].reset();
        continue;
      }
      EnsureBlock(c, r).fill(premultiplied);
      if (!kept) EnsureExactBlock(c, r).fill(AColor);
    }
  Damage(BoundsRect());
  Changed();
}

bool TInkLayer::ErasePixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
  QImage* block = Block(X / kBlockSize, Y / kBlockSize);
  if (block == nullptr) return false;
  if (QImage* exact = ExactBlock(X / kBlockSize, Y / kBlockSize)) {
    // Colour under alpha 0 is ink too, though the premultiplied block holds 0 for it.
    quint32& s = reinterpret_cast<quint32*>(exact->scanLine(Y % kBlockSize))[X % kBlockSize];
    if (s == 0) return false;
    s = 0;
  } else if (reinterpret_cast<const quint32*>(block->constScanLine(Y % kBlockSize))[X % kBlockSize] == 0) {
    return false;
  }
  reinterpret_cast<quint32*>(block->scanLine(Y % kBlockSize))[X % kBlockSize] = 0;
  Damage(QRect(X, Y, 1, 1));
  return true;
}

bool TInkLayer::AnyInk() const {
  for (size_t i = 0; i < FBlocks.size(); ++i) {
    const QImage* block = FExact[i] ? FExact[i].get() : FBlocks[i].get();
    if (block != nullptr && BlockHasInk(*block, block->rect())) return true;
  }
  return false;
}

int TInkLayer::BlockCount() const {
  return static_cast<int>(
      std::count_if(FBlocks.begin(), FBlocks.end(), [](const auto& b) { return b != nullptr; }));
}

std::vector<QRect> TInkLayer::BlockRects() const {
  std::vector<QRect> rects;
  const int columns = Columns();
  for (size_t i = 0; i < FBlocks.size(); ++i) {
    if (!FBlocks[i]) continue;
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    rects.push_back(
        QRect(column * kBlockSize, row * kBlockSize, kBlockSize, kBlockSize).intersected(BoundsRect()));
  }
  return rects;
}

int TInkLayer::InkedBlockCount() const {
  int count = 0;
  for (size_t i = 0; i < FBlocks.size(); ++i) {
    const QImage* block = FExact[i] ? FExact[i].get() : FBlocks[i].get();
    if (block != nullptr && BlockHasInk(*block, block->rect())) ++count;
  }
  return count;
}

size_t TInkLayer::MemoryBytes() const {
  size_t bytes = sizeof(*this) + FBlocks.capacity() * sizeof(FBlocks[0]);
  for (const auto& block : FBlocks)
    if (block) bytes += sizeof(QImage) + static_cast<size_t>(block->sizeInBytes());
  bytes += FExact.capacity() * sizeof(FExact[0]);
  for (const auto& block : FExact)
    if (block) bytes += sizeof(QImage) + static_cast<size_t>(block->sizeInBytes());
  bytes += FScaledBlocks.capacity() * sizeof(FScaledBlocks[0]);
  for (const auto& block : FScaledBlocks)
    if (block) bytes += sizeof(QImage) + static_cast<size_t>(block->sizeInBytes());
  bytes += FBlockGroups.capacity() * sizeof(FBlockGroups[0]);
  for (const auto& groups : FBlockGroups)
    if (groups) bytes += sizeof(*groups);
  return bytes;
}

void TInkLayer::PaintOver(const QRect& AArea, const std::function<void(TBitmap32& ABuffer)>& APainter) {
  const QRect area = AArea.intersected(BoundsRect());
  if (area.isEmpty()) return;
  TBitmap32 scratch(area.width(), area.height());
  APainter(scratch);
  const QImage& ink = scratch.Image();
  for (int r = area.top() / kBlockSize; r <= area.bottom() / kBlockSize; ++r) {
    for (int c = area.left() / kBlockSize; c <= area.right() / kBlockSize; ++c) {
      const QRect blockRect(c * kBlockSize, r * kBlockSize, kBlockSize, kBlockSize);
      const QRect part = blockRect.intersected(area);
      const QRect source = part.translated(-area.topLeft());
      if (!BlockHasInk(ink, source)) continue;
      QImage& block = EnsureBlock(c, r);
      const QRect local = part.translated(-blockRect.topLeft());
      QImage* exact = ExactBlock(c, r);
      const QImage before = exact != nullptr ? block.copy(local) : QImage();
      {
        QPainter painter(&block);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(local.topLeft(), ink, source);
      }
      if (exact == nullptr) continue;
      // Only the pixels the stroke changed take their value from the premultiplied block; the others
      // keep theirs.
      for (int y = 0; y < local.height(); ++y) {
        const auto* was = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* now =
            reinterpret_cast<const quint32*>(block.constScanLine(local.top() + y)) + local.left();
        auto* straight = reinterpret_cast<quint32*>(exact->scanLine(local.top() + y)) + local.left();
        for (int x = 0; x < local.width(); ++x)
          if (now[x] != was[x]) straight[x] = qUnpremultiply(now[x]);
      }
    }
  }
  Damage(area);
  Changed();
}

QImage TInkLayer::ToImage() const {
  QImage out(FWidth, FHeight, QImage::Format_ARGB32);
  for (int y = 0; y < FHeight; ++y) ReadRow(y, reinterpret_cast<quint32*>(out.scanLine(y)));
  return out;
}

void TInkLayer::Assign(const QImage& AImage) {
  SetSize(AImage.width(), AImage.height());
  const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < FHeight; ++y) WriteRow(y, reinterpret_cast<const quint32*>(image.constScanLine(y)));
  Changed();
}

void TInkLayer::ReadRow(int AY, quint32* ARow) const {
  if (AY < 0 || AY >= FHeight) {
    std::fill_n(ARow, FWidth, 0u);
    return;
  }
  const int blockRow = AY / kBlockSize;
  for (int c = 0; c < Columns(); ++c) {
    const int left = c * kBlockSize;
    const int width = std::min(kBlockSize, FWidth - left);
    quint32* dst = ARow + left;
    const QImage* block = Block(c, blockRow);
    if (block == nullptr) {
      std::fill_n(dst, width, 0u);
      continue;
    }
    if (const QImage* exact = ExactBlock(c, blockRow)) {
      std::copy_n(reinterpret_cast<const quint32*>(exact->constScanLine(AY % kBlockSize)), width, dst);
      continue;
    }
    const auto* src = reinterpret_cast<const quint32*>(block->constScanLine(AY % kBlockSize));
    for (int x = 0; x < width; ++x) dst[x] = qUnpremultiply(src[x]);
  }
}

TInkLayer::TSnapshot TInkLayer::Snapshot() const {
  TSnapshot snapshot;
  snapshot.FWidth = FWidth;
  snapshot.FHeight = FHeight;
  snapshot.FBlocks.resize(FBlocks.size());
  snapshot.FExact.resize(FBlocks.size());
  for (size_t i = 0; i < FBlocks.size(); ++i) {
    if (FBlocks[i] != nullptr) snapshot.FBlocks[i] = *FBlocks[i];
    if (FExact[i] != nullptr) snapshot.FExact[i] = *FExact[i];
  }
  return snapshot;
}

size_t TInkLayer::TBlockState::Bytes() const {
  return static_cast<size_t>(Block.sizeInBytes()) + static_cast<size_t>(Exact.sizeInBytes());
}

std::vector<int> TInkLayer::BlockSlotsIn(const QRect& AArea) const {
  std::vector<int> found;
  const QRect area = AArea.intersected(BoundsRect());
  if (area.isEmpty()) return found;
  for (int r = area.top() / kBlockSize; r <= area.bottom() / kBlockSize; ++r)
    for (int c = area.left() / kBlockSize; c <= area.right() / kBlockSize; ++c)
      found.push_back(static_cast<int>(Slot(c, r)));
  return found;
}

TInkLayer::TBlockState TInkLayer::SaveBlock(int ASlot) const {
  TBlockState state;
  const auto slot = static_cast<size_t>(ASlot);
  if (slot >= FBlocks.size()) return state;
  if (FBlocks[slot]) state.Block = *FBlocks[slot];
  if (FExact[slot]) state.Exact = *FExact[slot];
  return state;
}

void TInkLayer::RestoreBlock(int ASlot, const TBlockState& AState) {
  const auto slot = static_cast<size_t>(ASlot);
  if (slot >= FBlocks.size()) return;
  FBlocks[slot] = AState.Block.isNull() ? nullptr : std::make_unique<QImage>(AState.Block);
  FExact[slot] = AState.Exact.isNull() ? nullptr : std::make_unique<QImage>(AState.Exact);
  const int columns = Columns();
  Damage(QRect((ASlot % columns) * kBlockSize, (ASlot / columns) * kBlockSize, kBlockSize, kBlockSize)
             .intersected(BoundsRect()));
}

void TInkLayer::TSnapshot::ReadRow(int AY, quint32* ARow) const {
  if (AY < 0 || AY >= FHeight) {
    std::fill_n(ARow, FWidth, 0u);
    return;
  }
  const int columns = (FWidth + kBlockSize - 1) / kBlockSize;
  const int blockRow = AY / kBlockSize;
  for (int c = 0; c < columns; ++c) {
    const int left = c * kBlockSize;
    const int width = std::min(kBlockSize, FWidth - left);
    quint32* dst = ARow + left;
    const size_t slot = static_cast<size_t>(blockRow) * static_cast<size_t>(columns) + static_cast<size_t>(c);
    const QImage& block = FBlocks[slot];
    if (block.isNull()) {
      std::fill_n(dst, width, 0u);
      continue;
    }
    if (const QImage& exact = FExact[slot]; !exact.isNull()) {
      std::copy_n(reinterpret_cast<const quint32*>(exact.constScanLine(AY % kBlockSize)), width, dst);
      continue;
    }
    const auto* src = reinterpret_cast<const quint32*>(block.constScanLine(AY % kBlockSize));
    for (int x = 0; x < width; ++x) dst[x] = qUnpremultiply(src[x]);
  }
}

bool TInkLayer::TakeInk(TInkLayer& AFrom) {
  if (AFrom.FWidth != FWidth || AFrom.FHeight != FHeight) return false;
  FBlocks.swap(AFrom.FBlocks);
  for (auto& block : AFrom.FBlocks) block.reset();
  FExact.swap(AFrom.FExact);
  for (auto& block : AFrom.FExact) block.reset();
  FScaledBlocks.clear();
  AFrom.FScaledBlocks.clear();
  FBlockGroups.clear();
  AFrom.FBlockGroups.clear();
  Damage(BoundsRect());
  AFrom.Damage(AFrom.BoundsRect());
  return true;
}

void TInkLayer::WriteRow(int AY, const quint32* ARow) {
  if (AY < 0 || AY >= FHeight) return;
  const int blockRow = AY / kBlockSize;
  Damage(QRect(0, AY, FWidth, 1));
  for (int c = 0; c < Columns(); ++c) {
    const int left = c * kBlockSize;
    const int width = std::min(kBlockSize, FWidth - left);
    const quint32* src = ARow + left;
    QImage* block = Block(c, blockRow);
    if (block == nullptr) {
      // Any value but 0 is ink, colour under alpha 0 too: it shows as nothing but is given back.
      if (std::all_of(src, src + width, [](quint32 v) { return v == 0; })) continue;
      block = &EnsureBlock(c, blockRow);
    }
    auto* dst = reinterpret_cast<quint32*>(block->scanLine(AY % kBlockSize));
    for (int x = 0; x < width; ++x) dst[x] = qPremultiply(src[x]);
    // Only pixels of partial alpha can lose anything; most rows of ink are empty or opaque.
    bool partial = false;
    for (int x = 0; x < width; ++x) partial |= src[x] != 0 && qAlpha(src[x]) != 255;
    bool kept = true;
    for (int x = 0; partial && kept && x < width; ++x) kept = KeepsValue(src[x], dst[x]);
    QImage* exact = kept ? ExactBlock(c, blockRow) : &EnsureExactBlock(c, blockRow);
    if (exact != nullptr)
      std::copy_n(src, width, reinterpret_cast<quint32*>(exact->scanLine(AY % kBlockSize)));
  }
}

void TInkLayer::Paint(TBitmap32& ABuffer) const {
  if (FWidth == 0 || FHeight == 0 || ABuffer.Empty()) return;
  const TFloatRect view = GetAdjustedLocation();
  const double sx = view.Width() / FWidth;
  const double sy = view.Height() / FHeight;
  if (!(sx > 0) || !(sy > 0)) return;
  const QRectF clip(ABuffer.BoundsRect());
  // Only the blocks under the buffer: a view composed in small parts asks for a few of thousands.
  const auto first = [](double AFrom, double AScale) {
    return std::max(0, static_cast<int>(std::floor(AFrom / AScale)) / kBlockSize - 1);
  };
  const int c0 = first(clip.left() - view.Left, sx);
  const int r0 = first(clip.top() - view.Top, sy);
  const int c1 =
      std::min(Columns() - 1, static_cast<int>(std::floor((clip.right() - view.Left) / sx)) / kBlockSize + 1);
  const int r1 =
      std::min(Rows() - 1, static_cast<int>(std::floor((clip.bottom() - view.Top) / sy)) / kBlockSize + 1);
  if (c1 < c0 || r1 < r0) return;
  // Zoomed out to a half or a quarter, the blocks' reduced copies are drawn.
  const int factor = sx == sy && (sx == 0.5 || sx == 0.25) ? static_cast<int>(1 / sx) : 1;
  std::optional<QPainter> painter;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const QImage* block = Block(c, r);
      if (block == nullptr) continue;
      const QRectF target(view.Left + c * kBlockSize * sx, view.Top + r * kBlockSize * sy,
                          block->width() * sx, block->height() * sy);
      if (!target.intersects(clip)) continue;
      const QImage* image = factor > 1 ? ScaledBlock(c, r, factor) : block;
      if (target.left() == std::floor(target.left()) && target.top() == std::floor(target.top()) &&
          target.width() == image->width() && target.height() == image->height()) {
        BlendBlock(ABuffer, *image, target.topLeft().toPoint(), factor > 1 ? nullptr : BlockGroups(c, r));
        continue;
      }
      if (!painter) {
        painter.emplace(&ABuffer.Image());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
      }
      if (target.left() != std::floor(target.left()) || target.top() != std::floor(target.top())) {
        // Qt's smooth drawing at a fraction of a pixel rounds otherwise where the buffer cuts the block
        // off, and a view composed in parts must show what one painted whole shows: the block is drawn
        // whole into an image on whole pixels, which is laid over as it is.
        const QPoint at(static_cast<int>(std::floor(target.left())),
                        static_cast<int>(std::floor(target.top())));
        QImage placed(static_cast<int>(std::ceil(target.right())) - at.x() + 1,
                      static_cast<int>(std::ceil(target.bottom())) - at.y() + 1,
                      QImage::Format_ARGB32_Premultiplied);
        placed.fill(0);
        {
          QPainter whole(&placed);
          whole.setRenderHint(QPainter::SmoothPixmapTransform, true);
          whole.drawImage(target.translated(-at), *image);
        }
        painter->drawImage(at, placed);
        continue;
      }
      painter->drawImage(target, *image);
    }
}

void TInkLayer::BlendBlock(TBitmap32& ABuffer, const QImage& ABlock, const QPoint& AAt,
                           const quint8* AGroups) {
  // Laid pixel for pixel: only the stretches of 8 that hold ink are blended, and only those are
  // marked as painted, so a scratch kept clear is read back only there.
  const QRect part = QRect(AAt, ABlock.size()).intersected(ABuffer.BoundsRect());
  if (part.isEmpty()) return;
  QImage& target = ABuffer.ImageForMarkedWrites();
  TTouchedGroups* touched = ABuffer.Touched();
  const int from = part.left() - AAt.x(), to = part.right() + 1 - AAt.x();  // the block's columns
  if (AGroups != nullptr) {
    // The groups within the part go through in one call, from the first of them on; the at most two
    // the part's sides cut, pixel by pixel.
    const int g0 = (from + 7) / 8, g1 = to / 8;  // whole groups g0 .. g1 - 1
    const unsigned inner = g1 > g0 ? ((1u << (g1 - g0)) - 1) << g0 : 0u;
    quint8 whole[kBlockSize];
    const int rows = part.height(), top = part.top() - AAt.y();
    for (int r = 0; r < rows; ++r) whole[r] = static_cast<quint8>((AGroups[top + r] & inner) >> g0);
    const qsizetype dstStride = target.bytesPerLine() / 4, srcStride = ABlock.bytesPerLine() / 4;
    if (inner != 0)
      sketra::raster::BlendGroupRows(
          reinterpret_cast<quint32*>(target.scanLine(part.top())) + part.left() + (8 * g0 - from), dstStride,
          reinterpret_cast<const quint32*>(ABlock.constScanLine(top)) + 8 * g0, srcStride, rows, whole);
    for (int r = 0; r < rows; ++r) {
      const unsigned groups = AGroups[top + r];
      const int y = part.top() + r;
      for (unsigned m = groups & ~inner & 0xFFu; m != 0; m &= m - 1) {
        const int g = std::countr_zero(m);
        const int x0 = std::max(from, g * 8), x1 = std::min(to, g * 8 + 8);
        if (x1 <= x0) continue;
        sketra::raster::BlendRow(reinterpret_cast<quint32*>(target.scanLine(y)) + part.left() + (x0 - from),
                                 reinterpret_cast<const quint32*>(ABlock.constScanLine(top + r)) + x0,
                                 x1 - x0);
      }
      if (touched == nullptr) continue;
      for (unsigned m = groups; m != 0; m &= m - 1) {
        const int g = std::countr_zero(m);
        const int x0 = std::max(from, g * 8), x1 = std::min(to, g * 8 + 8);
        if (x1 > x0) touched->MarkRun(y, AAt.x() + x0, x1 - x0);
      }
    }
    return;
  }
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const auto* src = reinterpret_cast<const quint32*>(ABlock.constScanLine(y - AAt.y()));
    // The view's row from the block's column `from` on: pixel x of the block lies at row[x - from].
    auto* row = reinterpret_cast<quint32*>(target.scanLine(y)) + part.left();
    for (int i = from; i < to; i += 64) {
      const int n = std::min(64, to - i);
      quint64 marks = sketra::raster::BlendRowMarked(row + (i - from), src + i, n);
      if (touched == nullptr) continue;
      // Each stretch of marked eights as one run.
      while (marks != 0) {
        const int first = std::countr_zero(marks);
        const int length = std::countr_one(marks >> first);
        touched->MarkRun(y, AAt.x() + i + first * 8, std::min(length * 8, n - first * 8));
        marks = length + first >= 64 ? 0 : marks & ~((quint64{1} << (first + length)) - 1);
      }
    }
  }
}
