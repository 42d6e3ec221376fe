#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "drawing/T2DDrawObjectList.h"
#include "drawing/T2DLayerBase.h"
#include "platform/raster/TFloatRect.h"
#include "records/SketraEnums.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetHistory.h"
#include "sheets/TSheetLoad.h"

class T2DAudioItem;
class T2DLineItem;
class TCustomLayer;
class TCustomPaintLayer;
class TSheetHostIntf;
class TSketraConfigItem;
class TSheetSnapshot;

// Edge length in pixels of one ink tile; shared by every sheet, not saved. Loading a base picture
// raises it so that a single tile covers the whole picture.
extern quint32 LineTileSize;

// One tracing-paper sheet: a coloured wash over the picture, pixel ink in tiles and vector items, its
// undo history, its rights and its archive. It paints nothing itself; its layers live in its host's
// layer collection (the draw panel's), and it reaches the host only through TSheetHostIntf.
class TSketraLayer : public T2DLayerBase {
 public:
  TSketraLayer();
  ~TSketraLayer() override;

  // The host role for the items.
  float GetScale() const override;
  int GetEraserRadius() const override;
  TColor32 GetLayerColor() const override;
  // The colour the wash is laid with: the sheet colour with its alpha at the host's wash strength.
  TColor32 ShownWashColor() const;
  // AColor with its alpha at APercent (0 to 100) of what it is, rounded to nearest.
  static TColor32 WeakenedColor(TColor32 AColor, int APercent);
  T2DDrawObjectItem* GetSelection() const override;
  void SetSelection(T2DDrawObjectItem* AItem) override;
  void NotifyUpdate() override;
  // Control coordinates.
  virtual void StartDrawObject(int X, int Y);
  // Picture coordinates.
  virtual void EndDrawObject(int X, int Y);

  // Binds the sheet to the host that shows it (none: a sheet on its own).
  void BindDrawPanel(TSheetHostIntf* ADrawPanel);
  TSheetHostIntf* DrawPanel() const { return FDrawPanel; }
  TSketraConfigItem* Config() const { return FConfig.get(); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  bool Modified() const { return FModified; }
  // Only the creator's sheets (or sheets nobody owns yet) can become modified.
  void SetModified(bool AValue);
  bool CanEdit() const;
  T2DDrawStyte DrawStyte() const { return FDrawStyte; }
  void SetDrawStyte(T2DDrawStyte AValue) { FDrawStyte = AValue; }

  // Lays the sheet's layers over everything: its wash, its ink tiles by index, its removed and its live
  // items in list order. The panel does it for every sheet in list order when the list is reordered.
  void BringToFront();
  void Clean();
  // Deletes the selected items of this sheet, several as one step.
  void DeleteSelectObject();
  void CopyToClipBoard();
  void CopyFromClipBoard();
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void UpdateEraserRadius(int Value);
  int GetEraserSize() const;

  // Writes the archive and uploads it, all on the calling thread; the result is the upload's.
  bool SaveConfig();
  // Writes the archive only (the first half of SaveConfig); false when it could not be written.
  bool WriteArchive(const QString& AArchiveName);
  // A save in three steps, for saving on a worker thread. On the user-interface thread: stops the
  // sheet's running voice notes (so a recording is whole), stores each picture under its archive name
  // in AFolder and points the item at that copy, and copies what the archive holds. The copy is then
  // written and uploaded on any thread; SaveUploaded, back on the user-interface thread, marks the
  // sheet saved once the upload succeeded.
  std::shared_ptr<const TSheetSnapshot> PrepareSave(const QString& AFolder);
  void SaveUploaded();
  // Rebuilds the sheet from its archive, if there is one, and deletes the archive.
  void LoadConfig();
  // Empties the sheet and rebuilds it from an archive file, extracting media into AFolder; keeps the
  // archive.
  void LoadArchive(const QString& AArchiveName, const QString& AFolder);
  // Takes over what TSheetLoad::Read made of an archive (on any thread): empties the sheet, then
  // builds its pen style, items and ink in the archive's order, as LoadArchive does. The load's ink
  // tiles are moved into the sheet.
  void AttachLoad(TSheetLoad& ALoad);
  // The ink tile grid of the picture the sheet lies on.
  TSheetTileGrid TileGrid() const;
  // The archive path of this sheet in the project folder.
  QString ArchiveFileName() const;
  // The same for a sheet id in a project folder (ending with a separator).
  static QString ArchiveFileName(const QString& AFolder, qint32 APaperID);
  // What the last load skipped or failed on, one line each.
  const QStringList& LoadReport() const { return FLoadReport; }

  T2DDrawObjectItem* CreateDrawObject(T2DDrawStyte AStyte);
  // Gives a voice note the skin's icons and button images, and its delete event this sheet's delete
  // command; the caller updates its state.
  void DressVoiceItem(T2DAudioItem* AItem);
  // Gives a picture, note or voice note what it shows beside itself (the skin's icons and buttons, the
  // editor box of notes) and loads the pictures of its state, so that an item made, pasted or loaded
  // looks and answers alike. Other items are left as they are. Raises the icon loader's error.
  void DressItem(T2DDrawObjectItem* AItem);
  // Takes an item made elsewhere (voice notes, tests) as the topmost live item, as CreateDrawObject
  // would have placed it.
  void AdoptDrawObject(std::unique_ptr<T2DDrawObjectItem> AItem);
  // Picture coordinates.
  void EraseAt(int X, int Y);
  void FlushLine();
  // The tile lies over the sheet's wash and its tiles of lower index, under its items.
  TInkLayer* CreateLineLayer(int AColumn, int ARow);
  void FreeAllObjects();

  // The undo and redo handlers of the sheet's history: the command's item comes back among the live
  // items, or leaves them for the removed ones.
  void RestoreObject(TCommand* ACommand);
  void RemoveObject(TCommand* ACommand);
  // ---- Steps beyond insertions and deletions ----
  // What undo gives an item back: its stored fields and its exact location (the stored one is rounded).
  struct TItemState {
    QString Json;
    TFloatRect Location{};
    bool operator==(const TItemState&) const = default;
  };
  static TItemState ItemState(const T2DDrawObjectItem& AItem);
  // One item's change as part of a step.
  struct TItemChange {
    T2DDrawObjectItem* Item = nullptr;
    TItemState Before;
    TItemState After;
  };
  // The user starts changing one of the sheet's items (a drag of the frame, a nudge, a colour, an
  // editing session): its state now is what undo gives back. Openings of the same item nest; one of
  // another item first records the open one. Nothing is recorded on a sheet the user may not edit.
  void BeginItemChange(T2DDrawObjectItem* AItem);
  // Closes one opening; when the last one closes and the item changed, the change is one step.
  void EndItemChange(T2DDrawObjectItem* AItem);
  // Records the open change now (before another step, an undo or a redo), however often it was opened.
  void FlushItemChange();
  // The changes as one step, undone and redone together (several items changed by one action);
  // changes that changed nothing are left out.
  void RecordItemChanges(std::vector<TItemChange> AChanges);
  // The pen colour (decimal ARGB text) and line width of one of the sheet's items, as one step each.
  void SetItemPenColor(T2DDrawObjectItem* AItem, const QString& AColor);
  void SetItemThickness(T2DDrawObjectItem* AItem, int AWidth);
  // The same for several of the sheet's items together, as one step.
  void SetItemsPenColor(const std::vector<T2DDrawObjectItem*>& AItems, const QString& AColor);
  void SetItemsThickness(const std::vector<T2DDrawObjectItem*>& AItems, int AWidth);
  // Applies AChange to each of the items that lie on this sheet; what changed is one step.
  void ChangeItems(const std::vector<T2DDrawObjectItem*>& AItems,
                   const std::function<void(T2DDrawObjectItem*)>& AChange);
  // A pen stroke or an erasure: the ink blocks touched between the two, as they were before the
  // gesture and after it, are one step.
  void BeginInkGesture();
  void EndInkGesture();
  bool InkGestureOpen() const { return FInkGesture != nullptr; }

  // Puts one of the sheet's layers (an item just added at the end of its live items, or one coming back
  // there) just above the sheet's other layers, below the sheets over it.
  void StackOnTop(TCustomLayer* ALayer);

  // State for the panel, the renderer and tests.
  T2DLineItem* DrawLineObject() const { return FDrawLineObject.get(); }
  bool LineDirty() const { return FLineDirty; }
  void SetLineDirty(bool AValue) { FLineDirty = AValue; }
  const T2DDrawObjectList& DrawObjectList() const { return FDrawObjectList; }
  const T2DDrawObjectList& CacheObjectList() const { return FCacheObjectList; }
  int LineLayerCount() const { return static_cast<int>(FLineLayerList.size()); }
  TInkLayer* LineLayer(int AIndex) const;
  TCustomPaintLayer* BGLayer() const { return FBGLayer.get(); }
  TFloatPoint ObjectOffset() const { return FObjectOffset; }
  void SetObjectOffset(const TFloatPoint& AValue) { FObjectOffset = AValue; }
  // Tile grid of the current picture.
  int TileColumns() const;
  int TileRows() const;
  // The sheet's undo history; the sheet records its changes there.
  const TSheetHistory& History() const { return FHistory; }
  // Commands in the history between its two ends, and nodes waiting in the pool.
  int CommandCount() const { return FHistory.Count(); }
  int PoolCount() const { return FHistory.PoolCount(); }

 private:
  void PrepareItem(T2DDrawObjectItem* AItem);
  // Where the wash lies in the view: over the picture, under AWash's mapping.
  QRect WashArea(const TCustomPaintLayer* AWash) const;
  // The wash, an ink tile or an item of this sheet.
  bool OwnsLayer(const TCustomLayer* ALayer) const;
  // The layer that tops the sheet by its stacking order (wash, ink, removed items, live items), leaving
  // AExcept out.
  const TCustomLayer* TopByOrder(const TCustomLayer* AExcept) const;
  void RecordCreate(T2DDrawObjectItem* AItem);
  // An item leaves the live items for the removed ones, or comes back from them on top.
  void RemoveItem(T2DDrawObjectItem* AItem);
  void RestoreItem(T2DDrawObjectItem* AItem);
  // Several items that come and go together as one step; AAdded: they were just made (undo removes
  // them), else just deleted (undo brings them back).
  void RecordItems(const std::vector<T2DDrawObjectItem*>& AItems, bool AAdded);
  // A pasted item checked and filled from the clipboard's {"class","value"} text; null when refused.
  // ACut tells that its note text was cut to what a note holds.
  T2DDrawObjectItem* PasteItemText(const QString& AText, bool& ACut);
  // Every change the user is in the middle of becomes its step first.
  void FlushOpenSteps();
  void ApplyItemState(T2DDrawObjectItem* AItem, const TItemState& AState);
  // Keeps the blocks of the tile at ATileIndex that AArea touches as they are, once per gesture.
  void CaptureInk(size_t ATileIndex, const TInkLayer& ATile, const QRect& AArea);
  struct TInkBlock {
    size_t Tile = 0;
    int Slot = 0;
    TInkLayer::TBlockState Before;
    TInkLayer::TBlockState After;
  };
  void ApplyInk(const std::vector<TInkBlock>& ABlocks, bool ABefore);
  TInkLayer* EnsureLineLayer(int AColumn, int ARow);
  // Puts the tile at AIndex in its place among the sheet's layers (see CreateLineLayer).
  void StackInk(size_t AIndex);
  // What the archive reader finds, turned into this sheet's items and tiles.
  class TArchiveLoad;
  // An item of a loaded archive; its JSON's file names are already made safe.
  bool LoadItemFile(T2DDrawStyte AKind, const QString& AJson, const QString& AEntry);
  void Report(const QString& AText);
  void AttachTile(qint64 AIndex, TInkLayer* AInk);

  TFloatPoint FObjectOffset{0, 0};
  bool FLineDirty = false;
  T2DDrawObjectList FDrawObjectList;
  T2DDrawObjectList FCacheObjectList;
  TSheetHistory FHistory;
  std::unique_ptr<T2DLineItem> FDrawLineObject;
  std::unique_ptr<TCustomPaintLayer> FBGLayer;
  std::vector<std::unique_ptr<TInkLayer>> FLineLayerList;
  TSheetHostIntf* FDrawPanel = nullptr;
  std::unique_ptr<TSketraConfigItem> FConfig;
  bool FVisible = true;
  bool FModified = false;
  T2DDrawStyte FDrawStyte = DS_Move;
  QStringList FLoadReport;
  bool FLoading = false;
  // While a paste of several items runs, the items it makes are gathered here instead of each being
  // recorded as a step of its own.
  std::vector<T2DDrawObjectItem*>* FBatchCreated = nullptr;
  struct TOpenChange {
    T2DDrawObjectItem* Item = nullptr;
    TItemState Before;
    int Depth = 0;
  };
  std::optional<TOpenChange> FOpenChange;
  // The ink blocks the open gesture touched, by (tile, slot), as they were before it.
  std::unique_ptr<std::map<std::pair<size_t, int>, TInkLayer::TBlockState>> FInkGesture;
};
