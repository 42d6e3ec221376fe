#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/layers/TPositionedLayer.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TColor32.h"

// One ink tile of a sheet. It behaves as a single bitmap of the tile's size (straight ARGB pixels,
// 0 = empty) but holds its pixels premultiplied in 64 x 64 blocks that exist only where there is ink:
// a tile as large as the picture is mostly empty. Premultiplying loses the colour of pixels of low or
// no alpha, so a block given such pixels also keeps their straight values, and the tile gives back
// exactly what it was given except where it was drawn into or erased since.
class TInkLayer : public TPositionedLayer {
 public:
  static constexpr int kBlockSize = 64;

  explicit TInkLayer(TLayerCollection* ALayerCollection = nullptr) : TPositionedLayer(ALayerCollection) {}

  // Resizes and empties.
  void SetSize(int AWidth, int AHeight);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  QRect BoundsRect() const { return QRect(0, 0, FWidth, FHeight); }

  // Outside the tile a read gives 0.
  TColor32 Pixel(int X, int Y) const;
  // Every pixel set to the colour (straight ARGB); 0 empties the tile.
  void Fill(TColor32 AColor);
  // Empties one pixel; true when it held ink (any value but 0, even one that shows as nothing).
  bool ErasePixel(int X, int Y);
  bool AnyInk() const;
  int BlockCount() const;
  // Where the allocated blocks lie (tile coordinates, clipped to the tile): ink is only there.
  std::vector<QRect> BlockRects() const;
  // Blocks that hold at least one pixel of ink (an allocated block may have been erased empty).
  int InkedBlockCount() const;
  // What the tile holds in memory: its blocks, their exact copies and their tables.
  size_t MemoryBytes() const;

  // Lets APainter draw into a bitmap covering AArea (tile coordinates, clipped to the tile), whose
  // top-left is AArea's, and lays the result over the ink.
  void PaintOver(const QRect& AArea, const std::function<void(TBitmap32& ABuffer)>& APainter);

  // The whole tile as straight ARGB, and back; empty blocks of the image stay unallocated.
  QImage ToImage() const;
  void Assign(const QImage& AImage);

  // One row of the tile as straight ARGB: ARow receives Width() pixels; rows outside give zeros.
  void ReadRow(int AY, quint32* ARow) const;

  // The ink as it is now, sharing the tile's blocks: a later change to the tile copies only the block
  // it touches, so another thread may read the copy while the user draws on.
  class TSnapshot {
   public:
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // As TInkLayer::ReadRow.
    void ReadRow(int AY, quint32* ARow) const;

   private:
    friend class TInkLayer;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<QImage> FBlocks;  // null where the tile has no block
    std::vector<QImage> FExact;   // null where the block has no exact copy
  };
  TSnapshot Snapshot() const;

  // One 64 x 64 block as it is now, sharing its pixels with the tile (a later change of the tile copies
  // the block): what an undo step keeps of the ink a gesture touched. Null images: no block there.
  struct TBlockState {
    QImage Block;
    QImage Exact;
    // What keeping it costs once the tile has changed the block.
    size_t Bytes() const;
  };
  // The slots (row × columns + column) of the blocks AArea (tile coordinates) touches.
  std::vector<int> BlockSlotsIn(const QRect& AArea) const;
  TBlockState SaveBlock(int ASlot) const;
  // Puts a saved block back; marks its area damaged. Announces nothing: call Changed() after.
  void RestoreBlock(int ASlot, const TBlockState& AState);
  // Sets one row from straight ARGB (Width() pixels). A block is made only when its part of the row
  // has ink. Announces nothing: call Changed() once the rows are written.
  void WriteRow(int AY, const quint32* ARow);
  // Takes over the ink of a tile of the same size (read elsewhere, e.g. on a worker thread), leaving
  // AFrom empty; false, changing nothing, when the sizes differ. Announces nothing, as WriteRow.
  bool TakeInk(TInkLayer& AFrom);

  void Paint(TBitmap32& ABuffer) const override;
  bool PaintsOwnState() const override { return true; }
  // Ink takes no mouse input: a press on it belongs to the view (deselecting, ending a text edit),
  // as over an empty sheet.
  bool HitTest(int, int) const override { return false; }

  // The part of the tile (tile coordinates) written since the last call, and forgets it: a view that
  // keeps what it painted composes only that part again.
  QRect TakeDamagedArea() { return std::exchange(FDamage, QRect()); }

 private:
  void Damage(const QRect& AArea);
  // The block reduced by AFactor (2 or 4), made when first asked for and kept until the block changes.
  const QImage* ScaledBlock(int AColumn, int ARow, int AFactor) const;

  int Columns() const { return (FWidth + kBlockSize - 1) / kBlockSize; }
  int Rows() const { return (FHeight + kBlockSize - 1) / kBlockSize; }
  QImage* Block(int AColumn, int ARow) const;
  // Which eights of each of the block's rows hold ink (bit g: pixels 8g to 8g + 7), found when first
  // asked for and kept until the block changes.
  const quint8* BlockGroups(int AColumn, int ARow) const;
  // ABlock laid over ABuffer with its top left at AAt, pixel for pixel; with AGroups (as BlockGroups
  // gives them) only the eights that hold ink are read.
  static void BlendBlock(TBitmap32& ABuffer, const QImage& ABlock, const QPoint& AAt, const quint8* AGroups);
  QImage& EnsureBlock(int AColumn, int ARow);
  // The block's exact straight copy, or null when its straight pixels are those of the premultiplied
  // block unpremultiplied.
  QImage* ExactBlock(int AColumn, int ARow) const;
  // Makes the exact copy from the premultiplied block (which must exist) when there is none.
  QImage& EnsureExactBlock(int AColumn, int ARow);
  size_t Slot(int AColumn, int ARow) const {
    return static_cast<size_t>(ARow) * static_cast<size_t>(Columns()) + static_cast<size_t>(AColumn);
  }

  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::unique_ptr<QImage>> FBlocks;
  // Straight ARGB copies of the blocks whose pixels premultiplying would change (colour under alpha 0,
  // low alpha), in step with them; only those, as ink drawn here never needs one. What is saved comes
  // from here where there is a copy.
  std::vector<std::unique_ptr<QImage>> FExact;
  QRect FDamage;
  // Copies of the blocks at a half or a quarter of their size for a view zoomed out to 50 % or 25 %:
  // drawing 64 x 64 blocks scaled down costs far more than drawing small copies as they are. One
  // factor at a time, so they add at most a quarter to the ink's memory.
  mutable int FScaledFactor = 0;
  mutable std::vector<std::unique_ptr<QImage>> FScaledBlocks;
  mutable std::vector<std::unique_ptr<std::array<quint8, kBlockSize>>> FBlockGroups;
};
