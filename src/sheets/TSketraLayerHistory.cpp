// A sheet's history: the steps it records (items appearing, going and changing, ink gestures) and
// their undo and redo.
#include <QDebug>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "drawing/T2DAffineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "sheets/TCommand.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetHostIntf.h"
#include "sheets/TSketraLayer.h"

namespace {

[[noreturn]] void BrokenInvariant(const char* AWhat) {
  qFatal("uT2dDrawPaper: %s", AWhat);
}

}  // namespace

void TSketraLayer::RestoreObject(TCommand* ACommand) {
  RestoreItem(ACommand->Obj());
}

void TSketraLayer::RestoreItem(T2DDrawObjectItem* item) {
  const int index = FCacheObjectList.IndexOf(item);
  if (index < 0) BrokenInvariant("restored item is not among the removed items");
  FCacheObjectList.Delete(index);
  FDrawObjectList.Add(item);
  StackOnTop(item);
  item->SetVisible(FVisible);
  // Only this sheet's layers changed.
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
  if (FDrawPanel != nullptr) FDrawPanel->SheetItemChanged(*this, item);
}

bool TSketraLayer::OwnsLayer(const TCustomLayer* ALayer) const {
  if (ALayer == nullptr) return false;
  if (ALayer == FBGLayer.get()) return true;
  if (const auto* item = dynamic_cast<const T2DDrawObjectItem*>(ALayer)) return item->Host() == this;
  if (dynamic_cast<const TInkLayer*>(ALayer) == nullptr) return false;
  return std::any_of(FLineLayerList.begin(), FLineLayerList.end(),
                     [ALayer](const auto& ALine) { return ALine.get() == ALayer; });
}

const TCustomLayer* TSketraLayer::TopByOrder(const TCustomLayer* AExcept) const {
  for (int i = FDrawObjectList.Count() - 1; i >= 0; --i)
    if (FDrawObjectList[i] != AExcept) return FDrawObjectList[i];
  for (int i = FCacheObjectList.Count() - 1; i >= 0; --i)
    if (FCacheObjectList[i] != AExcept) return FCacheObjectList[i];
  for (auto it = FLineLayerList.rbegin(); it != FLineLayerList.rend(); ++it)
    if (*it && it->get() != AExcept) return it->get();
  return FBGLayer.get();
}

void TSketraLayer::StackOnTop(TCustomLayer* ALayer) {
  TLayerCollection* layers = ALayer->LayerCollection();
  const TCustomLayer* known = TopByOrder(ALayer);
  if (layers == nullptr || known == nullptr) return;
  // Sought from the top of the stack, where only the sheets over this one lie: loading the top sheet
  // finds it next to the new item, which keeps a load of many items linear.
  int itemAt = -1;
  int top = -1;
  for (int i = layers->Count() - 1; i >= 0 && top < 0; --i) {
    const TCustomLayer* layer = layers->Items(i);
    if (layer == ALayer)
      itemAt = i;
    else if (layer == known)
      top = i;
  }
  if (top < 0) return;
  // The sheet's layers lie together, but an item removed where it was may lie over that one.
  for (int i = top + 1; i < layers->Count(); ++i) {
    const TCustomLayer* layer = layers->Items(i);
    if (layer == ALayer) continue;
    if (!OwnsLayer(layer)) break;
    top = i;
  }
  if (itemAt == top + 1) return;
  // A layer below the top leaves a gap as it is taken out, which shifts the top down by one.
  ALayer->SetIndex(itemAt < top ? top : top + 1);
}

void TSketraLayer::RemoveObject(TCommand* ACommand) {
  RemoveItem(ACommand->Obj());
}

void TSketraLayer::RemoveItem(T2DDrawObjectItem* item) {
  const int index = FDrawObjectList.IndexOf(item);
  if (index < 0) BrokenInvariant("removed item is not among the live items");
  if (auto* audio = dynamic_cast<TAudioArchiveIntf*>(item)) audio->StopPlaying();
  FDrawObjectList.Delete(index);
  FCacheObjectList.Add(item);
  if (FDrawPanel != nullptr) FDrawPanel->SheetItemRemoved(*this, item);
  item->SetVisible(false);
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
  if (FDrawPanel != nullptr) FDrawPanel->SheetItemChanged(*this, item);
}

void TSketraLayer::Undo() {
  // Another user's sheet stays as its creator saved it, whatever its history holds.
  if (!CanEdit()) return;
  FlushOpenSteps();
  FHistory.Undo();
}

void TSketraLayer::Redo() {
  if (!CanEdit()) return;
  FlushOpenSteps();
  FHistory.Redo();
}

void TSketraLayer::FlushOpenSteps() {
  FlushItemChange();
  EndInkGesture();
}

TSketraLayer::TItemState TSketraLayer::ItemState(const T2DDrawObjectItem& AItem) {
  return TItemState{AItem.GetJsonString(), AItem.Location()};
}

void TSketraLayer::ApplyItemState(T2DDrawObjectItem* AItem, const TItemState& AState) {
  try {
    AItem->AssignFromJson(AState.Json);
  } catch (const std::exception& e) {
    qWarning() << "undo: item state could not be applied:" << e.what();
  }
  AItem->UpdateorigValue();
  AItem->SetLocation(AState.Location);
  if (auto* affine = dynamic_cast<T2DAffineItem*>(AItem)) affine->SetTransformation();
  AItem->Changed();
  if (FDrawPanel == nullptr) return;
  FDrawPanel->RepaintSheet(*this);
  FDrawPanel->SheetItemChanged(*this, AItem);
}

void TSketraLayer::BeginItemChange(T2DDrawObjectItem* AItem) {
  if (AItem == nullptr || AItem->Host() != this || FLoading || !CanEdit()) return;
  if (FDrawPanel == nullptr || !FDrawPanel->Inited()) return;
  if (FOpenChange && FOpenChange->Item == AItem) {
    ++FOpenChange->Depth;
    return;
  }
  FlushItemChange();
  FOpenChange = TOpenChange{AItem, ItemState(*AItem), 1};
}

void TSketraLayer::EndItemChange(T2DDrawObjectItem* AItem) {
  if (!FOpenChange || FOpenChange->Item != AItem) return;
  if (--FOpenChange->Depth > 0) return;
  FlushItemChange();
}

void TSketraLayer::FlushItemChange() {
  if (!FOpenChange) return;
  TOpenChange open = std::move(*FOpenChange);
  FOpenChange.reset();
  // An item deleted meanwhile went with its own step.
  if (FDrawObjectList.IndexOf(open.Item) < 0) return;
  std::vector<TItemChange> changes;
  changes.push_back(TItemChange{open.Item, std::move(open.Before), ItemState(*open.Item)});
  RecordItemChanges(std::move(changes));
}

void TSketraLayer::RecordItemChanges(std::vector<TItemChange> AChanges) {
  if (!CanEdit()) return;
  std::erase_if(AChanges, [](const TItemChange& AChange) { return AChange.Before == AChange.After; });
  if (AChanges.empty()) return;
  EndInkGesture();
  size_t bytes = 0;
  for (const TItemChange& change : AChanges)
    bytes += sizeof(TItemChange) +
             static_cast<size_t>(change.Before.Json.size() + change.After.Json.size()) * sizeof(QChar);
  auto changes = std::make_shared<const std::vector<TItemChange>>(std::move(AChanges));
  FHistory.Record(
      changes->front().Item,
      [this, changes](TCommand*) {
        for (auto it = changes->rbegin(); it != changes->rend(); ++it) ApplyItemState(it->Item, it->Before);
      },
      [this, changes](TCommand*) {
        for (const TItemChange& change : *changes) ApplyItemState(change.Item, change.After);
      },
      bytes, false);
}

void TSketraLayer::SetItemPenColor(T2DDrawObjectItem* AItem, const QString& AColor) {
  if (AItem == nullptr || AItem->Host() != this || !CanEdit()) return;
  BeginItemChange(AItem);
  AItem->SetPenColor(AColor);
  EndItemChange(AItem);
  SetModified(true);
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
}

void TSketraLayer::SetItemThickness(T2DDrawObjectItem* AItem, int AWidth) {
  if (AItem == nullptr || AItem->Host() != this || !CanEdit()) return;
  BeginItemChange(AItem);
  AItem->SetThickness(AWidth);
  EndItemChange(AItem);
  SetModified(true);
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
}

void TSketraLayer::ChangeItems(const std::vector<T2DDrawObjectItem*>& AItems,
                               const std::function<void(T2DDrawObjectItem*)>& AChange) {
  if (!CanEdit()) return;
  FlushOpenSteps();
  std::vector<TItemChange> changes;
  for (T2DDrawObjectItem* item : AItems) {
    if (item == nullptr || item->Host() != this || FDrawObjectList.IndexOf(item) < 0) continue;
    changes.push_back(TItemChange{item, ItemState(*item), {}});
    AChange(item);
    changes.back().After = ItemState(*item);
  }
  if (changes.empty()) return;
  RecordItemChanges(std::move(changes));
  SetModified(true);
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
}

void TSketraLayer::SetItemsPenColor(const std::vector<T2DDrawObjectItem*>& AItems, const QString& AColor) {
  ChangeItems(AItems, [&AColor](T2DDrawObjectItem* AItem) { AItem->SetPenColor(AColor); });
}

void TSketraLayer::SetItemsThickness(const std::vector<T2DDrawObjectItem*>& AItems, int AWidth) {
  ChangeItems(AItems, [AWidth](T2DDrawObjectItem* AItem) { AItem->SetThickness(AWidth); });
}

void TSketraLayer::BeginInkGesture() {
  if (FInkGesture || FLoading || !CanEdit()) return;
  if (FDrawPanel == nullptr || !FDrawPanel->Inited()) return;
  FlushItemChange();
  FInkGesture = std::make_unique<std::map<std::pair<size_t, int>, TInkLayer::TBlockState>>();
}

void TSketraLayer::CaptureInk(size_t ATileIndex, const TInkLayer& ATile, const QRect& AArea) {
  if (!FInkGesture) return;
  for (const int slot : ATile.BlockSlotsIn(AArea))
    FInkGesture->try_emplace(std::make_pair(ATileIndex, slot), ATile.SaveBlock(slot));
}

void TSketraLayer::EndInkGesture() {
  if (!FInkGesture) return;
  auto before = std::move(FInkGesture);
  std::vector<TInkBlock> blocks;
  size_t bytes = 0;
  for (auto& [key, state] : *before) {
    const TInkLayer* tile = LineLayer(static_cast<int>(key.first));
    TInkLayer::TBlockState after = tile != nullptr ? tile->SaveBlock(key.second) : TInkLayer::TBlockState{};
    // A block the gesture did not change (erasing where there was nothing) is no part of the step.
    if (after.Block.cacheKey() == state.Block.cacheKey() && after.Exact.cacheKey() == state.Exact.cacheKey())
      continue;
    bytes += sizeof(TInkBlock) + state.Bytes() + after.Bytes();
    blocks.push_back(TInkBlock{key.first, key.second, std::move(state), std::move(after)});
  }
  if (blocks.empty()) return;
  auto shared = std::make_shared<const std::vector<TInkBlock>>(std::move(blocks));
  FHistory.Record(
      nullptr, [this, shared](TCommand*) { ApplyInk(*shared, true); },
      [this, shared](TCommand*) { ApplyInk(*shared, false); }, bytes, true);
}

void TSketraLayer::ApplyInk(const std::vector<TInkBlock>& ABlocks, bool ABefore) {
  std::vector<TInkLayer*> touched;
  const int columns = TileColumns();
  for (const TInkBlock& block : ABlocks) {
    TInkLayer* tile = LineLayer(static_cast<int>(block.Tile));
    if (tile == nullptr && columns > 0)
      tile = CreateLineLayer(static_cast<int>(block.Tile) % columns, static_cast<int>(block.Tile) / columns);
    if (tile == nullptr) continue;
    tile->RestoreBlock(block.Slot, ABefore ? block.Before : block.After);
    if (std::find(touched.begin(), touched.end(), tile) == touched.end()) touched.push_back(tile);
  }
  for (TInkLayer* tile : touched) tile->Changed();
  SetModified(true);
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
}

bool TSketraLayer::CanUndo() const {
  return FHistory.CanUndo();
}

bool TSketraLayer::CanRedo() const {
  return FHistory.CanRedo();
}
