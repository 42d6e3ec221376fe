#include "sheets/TSketraLayer.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <exception>

#include "drawing/DrawObjectModule.h"
#include "drawing/ItemBounds.h"
#include "drawing/NoteTextLimit.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "drawing/TMediaFileCache.h"
#include "persistence/ObjectMapper.h"
#include "platform/core/SystemText.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "records/TSketraConfigItem.h"
#include "sheets/SheetItemSkin.h"
#include "sheets/TCommand.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetCloudIntf.h"
#include "sheets/TSheetHostIntf.h"
#include "sheets/TSheetSnapshot.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TSheetArchiveWriter.h"

quint32 LineTileSize = 128;

namespace {

bool IsTextItem(const T2DDrawObjectItem* AItem) {
  return dynamic_cast<const T2DTextItem*>(AItem) != nullptr;
}

// Cuts a note's text to what a note holds. The length it had, when it was cut; otherwise 0.
qsizetype BoundNoteOf(T2DDrawObjectItem* AItem) {
  auto* note = dynamic_cast<T2DTextItem*>(AItem);
  if (note == nullptr) return 0;
  bool cut = false;
  QString text = sketra::drawing::BoundNoteText(note->Text(), &cut);
  if (!cut) return 0;
  const qsizetype had = note->Text().size();
  note->SetText(std::move(text));
  return had;
}

// The bytes the item's JSON takes in an archive.
qint64 StoredJsonBytes(const T2DDrawObjectItem& AItem) {
  return sketra::EncodeSystemText(AItem.GetJsonString()).size();
}

}  // namespace

TSketraLayer::TSketraLayer()
    : FDrawLineObject(std::make_unique<T2DLineItem>(this)), FConfig(std::make_unique<TSketraConfigItem>()) {
  FConfig->SetColor(QStringLiteral("4294901760"));
}

TSketraLayer::~TSketraLayer() {
  Clean();
  FBGLayer.reset();
}

// ---- host role ---------------------------------------------------------------------------------

float TSketraLayer::GetScale() const {
  return FDrawPanel != nullptr ? static_cast<float>(FDrawPanel->Scale()) : 1.0f;
}

int TSketraLayer::GetEraserRadius() const {
  return FDrawPanel != nullptr ? FDrawPanel->EraserRadius() : 10;
}

TColor32 TSketraLayer::GetLayerColor() const {
  bool ok = false;
  const double value = FConfig->Color().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return 0;
  return static_cast<TColor32>(static_cast<qint64>(std::nearbyint(value)) & 0xFFFFFFFFLL);
}

TColor32 TSketraLayer::ShownWashColor() const {
  return WeakenedColor(GetLayerColor(), FDrawPanel != nullptr ? FDrawPanel->WashStrength() : 100);
}

TColor32 TSketraLayer::WeakenedColor(TColor32 AColor, int APercent) {
  if (APercent >= 100) return AColor;
  const quint32 alpha = AColor >> 24;
  const auto shown = static_cast<quint32>((alpha * static_cast<quint32>(std::max(APercent, 0)) + 50) / 100);
  return (shown << 24) | (AColor & 0x00FFFFFFu);
}

T2DDrawObjectItem* TSketraLayer::GetSelection() const {
  return FDrawPanel != nullptr ? FDrawPanel->CurDrawObject() : nullptr;
}

void TSketraLayer::SetSelection(T2DDrawObjectItem*) {}

void TSketraLayer::NotifyUpdate() {
  if (FDrawPanel != nullptr) FDrawPanel->RepaintView();
}

void TSketraLayer::StartDrawObject(int X, int Y) {
  if (FDrawPanel == nullptr) return;
  T2DDrawObjectItem* item = CreateDrawObject(FDrawPanel->DrawStyte());
  if (item != nullptr) {
    const QPointF p = FDrawPanel->ControlToBitmap(X, Y);
    const auto x = static_cast<TFloat>(p.x());
    const auto y = static_cast<TFloat>(p.y());
    item->SetLocation(TFloatRect{x, y, x + 5, y + 5});
    item->DoMouseDown(item, TMouseButton::mbLeft, 0, X + 5, Y + 5);
  }
  // The new item's corner follows the mouse from here on.
  FDrawPanel->SheetItemStarted(*this, item, X + 5, Y + 5);
}

void TSketraLayer::EndDrawObject(int, int) {
  // A gesture changes this sheet alone.
  if (FDrawPanel != nullptr) FDrawPanel->RepaintSheet(*this);
}

// ---- binding, rights, visibility -------------------------------------------------------------

void TSketraLayer::BindDrawPanel(TSheetHostIntf* ADrawPanel) {
  if (ADrawPanel == FDrawPanel) return;
  FDrawPanel = ADrawPanel;
  FBGLayer.reset();
  if (FDrawPanel == nullptr) return;
  FBGLayer = std::make_unique<TCustomPaintLayer>(&FDrawPanel->Layers());
  FBGLayer->SetVisible(FVisible);
  // The wash covers only the picture; the empty location keeps the mouse away from it.
  FBGLayer->OnHitTest = [](int, int) { return false; };
  FBGLayer->OnSolidFill = [this](const TCustomPaintLayer* Sender, QRect& AArea, TColor32& AColor) {
    AArea = WashArea(Sender);
    AColor = ShownWashColor();
    return true;
  };
  FBGLayer->OnPaint = [this](const TCustomPaintLayer* Sender, TBitmap32& ABuffer) {
    const QRect fill = WashArea(Sender).intersected(ABuffer.BoundsRect());
    if (fill.isEmpty()) return;
    ABuffer.FillRectTS(TRect{fill.left(), fill.top(), fill.right() + 1, fill.bottom() + 1}, ShownWashColor());
  };
}

QRect TSketraLayer::WashArea(const TCustomPaintLayer* AWash) const {
  if (FDrawPanel == nullptr) return {};
  // Through the layers' own mapping: a view that composes one part of itself moves it to that part.
  const TLayerCollection* layers = AWash->LayerCollection();
  const TFloatRect r =
      layers != nullptr
          ? layers->BitmapToView(TFloatRect{0, 0, static_cast<TFloat>(FDrawPanel->PictureWidth()),
                                            static_cast<TFloat>(FDrawPanel->PictureHeight())})
          : FDrawPanel->PictureViewRect();
  return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).toAlignedRect();
}

bool TSketraLayer::CanEdit() const {
  const qint32 me = FDrawPanel != nullptr ? FDrawPanel->MyOstrelID() : 0;
  return me == FConfig->CreatorOstrelID();
}

void TSketraLayer::SetModified(bool AValue) {
  if (!AValue) {
    FModified = false;
    return;
  }
  const qint32 creator = FConfig->CreatorOstrelID();
  const qint32 me = FDrawPanel != nullptr ? FDrawPanel->MyOstrelID() : 0;
  FModified = creator == 0 || creator == me;
  if (FModified && FDrawPanel != nullptr && !FLoading) FDrawPanel->SheetModified(*this);
}

void TSketraLayer::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  if (FDrawPanel != nullptr) FDrawPanel->SheetVisibilityChanged(*this);
  FVisible = AValue;
  if (FBGLayer) FBGLayer->SetVisible(AValue);
  for (const auto& layer : FLineLayerList)
    if (layer) layer->SetVisible(AValue);
  for (T2DDrawObjectItem* item : FDrawObjectList) item->SetVisible(AValue);
  if (FDrawPanel != nullptr) FDrawPanel->SheetVisibilityApplied(*this);
}

void TSketraLayer::BringToFront() {
  if (FBGLayer) FBGLayer->BringToFront();
  for (const auto& layer : FLineLayerList)
    if (layer) layer->BringToFront();
  for (T2DDrawObjectItem* item : FCacheObjectList) item->BringToFront();
  for (T2DDrawObjectItem* item : FDrawObjectList) item->BringToFront();
  // The layers moved; none of them changed.
  if (FDrawPanel != nullptr) FDrawPanel->RepaintStack();
}

// ---- items -------------------------------------------------------------------------------------

void TSketraLayer::PrepareItem(T2DDrawObjectItem* AItem) {
  AItem->SetHost(this);
  AItem->CanEdit = CanEdit();
  if (FDrawPanel != nullptr) FDrawPanel->SheetItemAdded(*this, AItem);
  AItem->SetVisible(FVisible);
}

T2DDrawObjectItem* TSketraLayer::CreateDrawObject(T2DDrawStyte AStyte) {
  std::unique_ptr<T2DDrawObjectItem> made =
      CreateDrawObjectItem(AStyte, FDrawPanel != nullptr ? &FDrawPanel->Layers() : nullptr);
  if (!made) return nullptr;
  T2DDrawObjectItem* item = made.release();
  if (AStyte == DS_ColorText || AStyte == DS_TextRoundRect || AStyte == DS_TextEllipse) {
    if (auto* text = dynamic_cast<T2DColorTextItem*>(item)) {
      text->SetPenColor(QStringLiteral("4294901760"));
      text->SetPenBackColor(QStringLiteral("4294967295"));
      text->SetFontSize(12);
    }
  }
  item->DrawStyte = AStyte;
  PrepareItem(item);
  FDrawObjectList.Add(item);
  // Made at the top of the whole stack, where it would lie over the sheets above this one.
  StackOnTop(item);
  if (FBatchCreated != nullptr)
    FBatchCreated->push_back(item);
  else if (FDrawPanel != nullptr && FDrawPanel->Inited() && CanEdit() && !FLoading)
    RecordCreate(item);
  if (!IsTextItem(item)) item->SetPenColor(PenColorToColorText(PenStyte()->PenColor()));
  item->SetThickness(PenThicknessWidth(PenStyte()->PenThickness()));
  return item;
}

void TSketraLayer::AdoptDrawObject(std::unique_ptr<T2DDrawObjectItem> AItem) {
  if (!AItem) return;
  T2DDrawObjectItem* item = AItem.release();
  if (FDrawPanel != nullptr && item->LayerCollection() != &FDrawPanel->Layers())
    item->SetLayerCollection(&FDrawPanel->Layers());
  PrepareItem(item);
  FDrawObjectList.Add(item);
  StackOnTop(item);
  if (FDrawPanel != nullptr && FDrawPanel->Inited() && CanEdit() && !FLoading) RecordCreate(item);
}

void TSketraLayer::RecordCreate(T2DDrawObjectItem* AItem) {
  FlushOpenSteps();
  FHistory.Record(
      AItem, [this](TCommand* Sender) { RemoveObject(Sender); },
      [this](TCommand* Sender) { RestoreObject(Sender); });
}

void TSketraLayer::RecordItems(const std::vector<T2DDrawObjectItem*>& AItems, bool AAdded) {
  if (AItems.empty()) return;
  FlushOpenSteps();
  auto items = std::make_shared<const std::vector<T2DDrawObjectItem*>>(AItems);
  auto remove = [this, items](TCommand*) {
    for (auto it = items->rbegin(); it != items->rend(); ++it) RemoveItem(*it);
  };
  // Back in their order, on top of the sheet's items.
  auto restore = [this, items](TCommand*) {
    for (T2DDrawObjectItem* item : *items) RestoreItem(item);
  };
  if (AAdded)
    FHistory.Record(items->front(), remove, restore, items->size() * sizeof(void*));
  else
    FHistory.Record(items->front(), restore, remove, items->size() * sizeof(void*));
}

void TSketraLayer::DeleteSelectObject() {
  if (FDrawPanel == nullptr) return;
  std::vector<T2DDrawObjectItem*> selected = FDrawPanel->SelectedItems();
  // Only items of this sheet, and only on the creator's sheet: others see it read-only.
  std::erase_if(selected, [this](T2DDrawObjectItem* AItem) { return FDrawObjectList.IndexOf(AItem) < 0; });
  if (selected.size() > 1 && CanEdit()) {
    // In the order they lie, so that an undo stacks them again as they were among themselves.
    std::sort(selected.begin(), selected.end(), [this](T2DDrawObjectItem* A, T2DDrawObjectItem* B) {
      return FDrawObjectList.IndexOf(A) < FDrawObjectList.IndexOf(B);
    });
    RecordItems(selected, false);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      T2DDrawObjectItem* item = *it;
      RemoveItem(item);
      FDrawPanel->SheetItemDeleted(*this, item);
    }
    NotifyUpdate();
    return;
  }
  T2DDrawObjectItem* item = FDrawPanel->CurDrawObject();
  if (item == nullptr) return;
  const int index = FDrawObjectList.IndexOf(item);
  // Only items of this sheet, and only on the creator's sheet: others see it read-only.
  if (index < 0 || !CanEdit()) return;
  FlushOpenSteps();
  FHistory.Record(
      item, [this](TCommand* Sender) { RestoreObject(Sender); },
      [this](TCommand* Sender) { RemoveObject(Sender); });
  // A deleted note must not go on sounding (or recording) out of sight.
  if (auto* audio = dynamic_cast<TAudioArchiveIntf*>(item)) audio->StopPlaying();
  item->SetVisible(false);
  FDrawObjectList.Delete(index);
  FCacheObjectList.Add(item);
  FDrawPanel->SheetItemRemoved(*this, item);
  FDrawPanel->SheetItemDeleted(*this, item);
  NotifyUpdate();
  FDrawPanel->SheetItemChanged(*this, item);
}

void TSketraLayer::CopyToClipBoard() {
  if (FDrawPanel == nullptr) return;
  T2DDrawObjectItem* item = FDrawPanel->CurDrawObject();
  if (item == nullptr) return;
  const std::vector<T2DDrawObjectItem*> selected = FDrawPanel->SelectedItems();
  if (CanEdit() && selected.size() > 1) {
    std::vector<const T2DDrawObjectItem*> items;
    for (int i = 0; i < FDrawObjectList.Count(); ++i)
      if (std::find(selected.begin(), selected.end(), FDrawObjectList[i]) != selected.end())
        items.push_back(FDrawObjectList[i]);
    CopyItemsToClipBoard(items);
    FObjectOffset = TFloatPoint{30, 30};
    return;
  }
  if (CanEdit()) {
    item->CopyToClipBoard();
    FObjectOffset = TFloatPoint{30, 30};
  } else if (auto* text = dynamic_cast<T2DTextItem*>(item)) {
    QGuiApplication::clipboard()->setText(text->Text());
  }
}

void TSketraLayer::CopyFromClipBoard() {
  if (FDrawPanel == nullptr || !CanEdit()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard->mimeData();
  if (mime == nullptr) return;
  if (mime->hasImage()) {
    FDrawPanel->PasteControl(CS_ClipBoardPicture);
    return;
  }
  if (mime->hasText()) {
    bool cut = false;
    QString text = sketra::drawing::BoundNoteText(mime->text(), &cut);
    if (auto* item = dynamic_cast<T2DTextItem*>(FDrawPanel->PasteControl(CS_ColorText))) {
      item->SetEditor(FDrawPanel->Editor());
      item->SetText(std::move(text));
      // Told once the note is in place, so that what the user sees is what the note holds.
      if (cut) FDrawPanel->SheetNotice(*this, sketra::drawing::NoteTextTooLongMessage());
    }
    return;
  }
  QString group;
  GetClipboardItemsText(clipboard, group);
  if (const auto parsedGroup = sketra::json::Parse(group); parsedGroup && parsedGroup.Value->IsArray()) {
    // Several items copied together come as one step, placed and selected together.
    std::vector<T2DDrawObjectItem*> made;
    bool cut = false;
    FBatchCreated = &made;
    try {
      for (const TJsonValue& entry : parsedGroup.Value->AsArray()) {
        bool itemCut = false;
        PasteItemText(sketra::json::Write(entry), itemCut);
        cut = cut || itemCut;
      }
    } catch (...) {
      FBatchCreated = nullptr;
      throw;
    }
    FBatchCreated = nullptr;
    if (made.empty()) return;
    if (FDrawPanel->Inited() && !FLoading) RecordItems(made, true);
    FDrawPanel->SheetItemsPasted(*this, made, FObjectOffset);
    SetModified(true);
    NotifyUpdate();
    if (cut) FDrawPanel->SheetNotice(*this, sketra::drawing::NoteTextTooLongMessage());
    return;
  }
  QString text;
  GetClipboardItemText(clipboard, text);
  bool cut = false;
  T2DDrawObjectItem* item = PasteItemText(text, cut);
  if (item == nullptr) return;
  FDrawPanel->SheetItemPasted(*this, item, FObjectOffset);
  SetModified(true);
  NotifyUpdate();
  if (cut) FDrawPanel->SheetNotice(*this, sketra::drawing::NoteTextTooLongMessage());
}

T2DDrawObjectItem* TSketraLayer::PasteItemText(const QString& AText, bool& ACut) {
  const auto parsed = sketra::json::Parse(AText);
  if (!parsed || !parsed.Value->IsObject()) return nullptr;
  const TJsonValue* kind = parsed.Value->Find(u"class");
  const TJsonValue* value = parsed.Value->Find(u"value");
  if (kind == nullptr || !kind->IsInteger() || value == nullptr || !value->IsString()) return nullptr;
  // A pasted item may be of any kind a sheet archive stores.
  if (!TSheetArchiveLayout::IsItemKind(kind->AsInteger())) return nullptr;
  const auto body = sketra::json::Parse(sketra::json::TrimBlanks(value->AsString()));
  if (!body || !body.Value->IsObject()) return nullptr;
  // Checked on a loose copy first: the sheet's own item enters the history as soon as it is made.
  if (std::unique_ptr<T2DDrawObjectItem> probe =
          CreateDrawObjectItem(static_cast<T2DDrawStyte>(kind->AsInteger()), nullptr)) {
    try {
      probe->AssignFromJson(value->AsString());
    } catch (const std::exception&) {
      // Judged on what was read; the failure itself is reported below.
    }
    if (const QString field = sketra::drawing::ItemOutOfBounds(*probe); !field.isEmpty()) {
      qWarning() << "paste: item outside the drawable range, not pasted:" << field;
      return nullptr;
    }
    // An item its sheet could not store would make every later save of the sheet fail.
    BoundNoteOf(probe.get());
    if (const qint64 bytes = StoredJsonBytes(*probe); bytes > TSheetArchiveLayout::kMaxSmallEntry) {
      qWarning() << "paste: item would take" << bytes << "bytes stored, more than an item entry holds";
      FDrawPanel->SheetNotice(*this, QStringLiteral("标注太大，无法粘贴"));
      return nullptr;
    }
  }
  T2DDrawObjectItem* item = CreateDrawObject(static_cast<T2DDrawStyte>(kind->AsInteger()));
  if (item == nullptr) return nullptr;
  try {
    item->AssignFromJson(value->AsString());
  } catch (const std::exception& e) {
    qWarning() << "paste: item could not be filled:" << e.what();
  }
  ACut = BoundNoteOf(item) > 0;
  item->UpdateorigValue();
  try {
    DressItem(item);
  } catch (const std::exception& e) {
    qWarning() << "paste: item's icons could not be loaded:" << e.what();
  }
  return item;
}

void TSketraLayer::UpdateEraserRadius(int Value) {
  if (FDrawPanel != nullptr) FDrawPanel->SetEraserRadius(Value);
}

int TSketraLayer::GetEraserSize() const {
  return GetEraserRadius();
}

// ---- emptying ----------------------------------------------------------------------------------

void TSketraLayer::FreeAllObjects() {
  // Nothing outside may keep an item that is about to go.
  if (FDrawPanel != nullptr) FDrawPanel->SheetItemsFreeing(*this);
  for (T2DDrawObjectItem* item : FDrawObjectList) delete item;
  for (T2DDrawObjectItem* item : FCacheObjectList) delete item;
  FDrawObjectList.Clear();
  FCacheObjectList.Clear();
  FLineLayerList.clear();
}

void TSketraLayer::Clean() {
  FOpenChange.reset();
  FInkGesture.reset();
  FreeAllObjects();
  FHistory.Clear();
  FDrawLineObject->Clear();
  FLineDirty = false;
}

// ---- ink tiles ---------------------------------------------------------------------------------

int TSketraLayer::TileColumns() const {
  if (FDrawPanel == nullptr || LineTileSize == 0) return 0;
  const qint64 w = FDrawPanel->PictureWidth();
  return static_cast<int>((w + LineTileSize - 1) / LineTileSize);
}

int TSketraLayer::TileRows() const {
  if (FDrawPanel == nullptr || LineTileSize == 0) return 0;
  const qint64 h = FDrawPanel->PictureHeight();
  return static_cast<int>((h + LineTileSize - 1) / LineTileSize);
}

TInkLayer* TSketraLayer::LineLayer(int AIndex) const {
  if (AIndex < 0 || AIndex >= LineLayerCount()) return nullptr;
  return FLineLayerList[static_cast<size_t>(AIndex)].get();
}

TInkLayer* TSketraLayer::CreateLineLayer(int AColumn, int ARow) {
  if (FDrawPanel == nullptr) return nullptr;
  const int columns = TileColumns();
  const int rows = TileRows();
  if (AColumn < 0 || ARow < 0 || AColumn >= columns || ARow >= rows) return nullptr;
  const qint64 t = LineTileSize;
  const qint64 w = FDrawPanel->PictureWidth();
  const qint64 h = FDrawPanel->PictureHeight();
  const TFloatRect location{static_cast<TFloat>(AColumn * t), static_cast<TFloat>(ARow * t),
                            static_cast<TFloat>(std::min((AColumn + 1) * t, w)),
                            static_cast<TFloat>(std::min((ARow + 1) * t, h))};
  auto layer = std::make_unique<TInkLayer>(&FDrawPanel->Layers());
  layer->SetLocation(location);
  layer->SetScaled(true);
  layer->SetVisible(FVisible);
  layer->SetSize(static_cast<int>(std::lround(location.Width())),
                 static_cast<int>(std::lround(location.Height())));
  const size_t index =
      static_cast<size_t>(ARow) * static_cast<size_t>(columns) + static_cast<size_t>(AColumn);
  if (FLineLayerList.size() <= index) FLineLayerList.resize(index + 1);
  FLineLayerList[index] = std::move(layer);
  StackInk(index);
  return FLineLayerList[index].get();
}

void TSketraLayer::StackInk(size_t AIndex) {
  TCustomLayer* tile = FLineLayerList[AIndex].get();
  TLayerCollection* layers = tile->LayerCollection();
  if (layers == nullptr || !FBGLayer) return;
  // Right over the nearest tile before it, or over the wash: the tiles lie there in index order.
  const TCustomLayer* below = FBGLayer.get();
  for (size_t i = AIndex; i-- > 0;) {
    if (FLineLayerList[i]) {
      below = FLineLayerList[i].get();
      break;
    }
  }
  const int anchor = layers->IndexOf(below);
  const int at = layers->IndexOf(tile);
  if (anchor < 0 || at == anchor + 1) return;
  // A layer below the anchor leaves a gap as it is taken out, which shifts the anchor down by one.
  tile->SetIndex(at < anchor ? anchor : anchor + 1);
}

TInkLayer* TSketraLayer::EnsureLineLayer(int AColumn, int ARow) {
  const size_t index =
      static_cast<size_t>(ARow) * static_cast<size_t>(TileColumns()) + static_cast<size_t>(AColumn);
  // Drawn into, a tile stays where it lies: under the sheet's items, as it is stored and loaded.
  if (index < FLineLayerList.size() && FLineLayerList[index]) return FLineLayerList[index].get();
  return CreateLineLayer(AColumn, ARow);
}

void TSketraLayer::FlushLine() {
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const QPolygonF points = FDrawLineObject->Prepare(minX, maxX, minY, maxY);
  if (points.isEmpty()) return;
  if (FDrawPanel != nullptr && LineTileSize > 0) {
    const int w = FDrawPanel->PictureWidth();
    const int h = FDrawPanel->PictureHeight();
    const int t = static_cast<int>(LineTileSize);
    const int columns = TileColumns();
    const int rows = TileRows();
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, w);
    maxY = std::min(maxY, h);
    if (columns > 0 && rows > 0 && maxX >= 0 && maxY >= 0 && minX < w && minY < h) {
      // A box that reaches the right or bottom edge of a picture whose size is a multiple of the
      // tile size names a column or row past the grid: that is the last one, not the next row.
      const int firstColumn = minX / t;
      const int lastColumn = std::min(maxX / t, columns - 1);
      const int firstRow = minY / t;
      const int lastRow = std::min(maxY / t, rows - 1);
      bool painted = false;
      for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
          TInkLayer* layer = EnsureLineLayer(column, row);
          if (layer == nullptr) continue;
          // Only the stroke's box is painted, into a scratch bitmap laid over the tile's blocks.
          const QRect area =
              QRect(QPoint(minX - column * t, minY - row * t), QPoint(maxX - column * t, maxY - row * t))
                  .intersected(layer->BoundsRect());
          if (area.isEmpty()) continue;
          CaptureInk(static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column),
                     *layer, area);
          const QPolygonF local = points.translated(-static_cast<double>(column) * t - area.left(),
                                                    -static_cast<double>(row) * t - area.top());
          layer->PaintOver(
              area, [&](TBitmap32& ABuffer) { FDrawLineObject->PaintWidthPreparePoints(ABuffer, local); });
          painted = true;
        }
      }
      if (painted && points.size() >= 2) SetModified(true);
    }
  }
  // The last point stays so that the next flush joins this one.
  const QPointF last = points.last();
  FDrawLineObject->Clear();
  FDrawLineObject->AddPoint(static_cast<float>(last.x()), static_cast<float>(last.y()));
  FLineDirty = false;
}

void TSketraLayer::EraseAt(int X, int Y) {
  if (FDrawPanel == nullptr || LineTileSize == 0 || X < 0 || Y < 0) return;
  const int t = static_cast<int>(LineTileSize);
  const int columns = TileColumns();
  if (X / t >= columns) return;
  const qint64 index = static_cast<qint64>(X / t) + static_cast<qint64>(columns) * (Y / t);
  if (index >= LineLayerCount() || !FLineLayerList[static_cast<size_t>(index)]) return;
  TInkLayer* layer = FLineLayerList[static_cast<size_t>(index)].get();
  const int r = GetEraserRadius();
  const int cx = X % t;
  const int cy = Y % t;
  CaptureInk(static_cast<size_t>(index), *layer, QRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1));
  bool cleared = false;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r && layer->ErasePixel(cx + dx, cy + dy)) cleared = true;
  if (cleared) {
    FLineDirty = true;
    SetModified(true);
    layer->Changed();
  }
}

// ---- archive -----------------------------------------------------------------------------------

void TSketraLayer::Report(const QString& AText) {
  FLoadReport << AText;
  qWarning().noquote() << "sheet" << FConfig->PaperID() << ":" << AText;
}

QString TSketraLayer::ArchiveFileName() const {
  return ArchiveFileName(FDrawPanel != nullptr ? FDrawPanel->ProjectPath() : QString(), FConfig->PaperID());
}

QString TSketraLayer::ArchiveFileName(const QString& AFolder, qint32 APaperID) {
  return AFolder + QString::number(APaperID) + QStringLiteral(".zip");
}

TSheetTileGrid TSketraLayer::TileGrid() const {
  if (FDrawPanel == nullptr) return {};
  return TSheetTileGrid{LineTileSize, FDrawPanel->PictureWidth(), FDrawPanel->PictureHeight()};
}

std::shared_ptr<const TSheetSnapshot> TSketraLayer::PrepareSave(const QString& AFolder) {
  for (int i = 0; i < FDrawObjectList.Count(); ++i) {
    T2DDrawObjectItem* item = FDrawObjectList[i];
    if (auto* picture = dynamic_cast<T2DPictureItem*>(item)) {
      // The archive names a picture by its content; the item names the same copy from now on.
      if (const std::optional<QString> copy =
              TSheetArchiveWriter::SettlePicture(AFolder, picture->FileName())) {
        try {
          picture->SetFileName(*copy);
        } catch (const std::exception& e) {
          qWarning() << e.what();
        }
      }
    } else if (auto* audio = dynamic_cast<TAudioArchiveIntf*>(item)) {
      audio->StopPlaying();
    }
  }
  return TSheetSnapshot::Take(*this);
}

void TSketraLayer::SaveUploaded() {
  FConfig->SetIsNew(false);
  SetModified(false);
}

bool TSketraLayer::WriteArchive(const QString& AArchiveName) {
  return PrepareSave(QFileInfo(AArchiveName).absolutePath() + QLatin1Char('/'))->WriteArchive(AArchiveName);
}

bool TSketraLayer::SaveConfig() {
  if (FDrawPanel == nullptr) return false;
  const QString archive = ArchiveFileName();
  if (!WriteArchive(archive)) return false;
  TSheetCloudIntf* cloud = FDrawPanel->Cloud();
  if (cloud == nullptr) return false;
  const bool uploaded =
      cloud->UploadPaperConfig(FDrawPanel->ProjectID(), FConfig->PaperID(), archive, FConfig->IsNew());
  if (uploaded) SaveUploaded();
  return uploaded;
}

void TSketraLayer::LoadConfig() {
  Clean();
  if (FDrawPanel == nullptr) return;
  const QString archive = ArchiveFileName();
  if (!QFileInfo(archive).isFile()) return;
  LoadArchive(archive, FDrawPanel->ProjectPath());
  QFile::remove(archive);
  NotifyUpdate();
}

void TSketraLayer::DressVoiceItem(T2DAudioItem* AItem) {
  sketra::sheets::DressVoiceItemPictures(*AItem);
  AItem->OnDelete = [this](T2DDrawObjectItem*) { DeleteSelectObject(); };
}

void TSketraLayer::DressItem(T2DDrawObjectItem* AItem) {
  if (auto* picture = dynamic_cast<T2DPictureItem*>(AItem)) {
    sketra::sheets::DressPictureItem(*picture);
    picture->UpdateState();
  } else if (auto* voice = dynamic_cast<T2DAudioItem*>(AItem)) {
    DressVoiceItem(voice);
    voice->UpdateState();
  } else if (auto* text = dynamic_cast<T2DTextItem*>(AItem)) {
    text->SetEditor(FDrawPanel != nullptr ? FDrawPanel->Editor() : nullptr);
    sketra::sheets::DressTextItem(*text);
    text->UpdateState();
  }
}

bool TSketraLayer::LoadItemFile(T2DDrawStyte AKind, const QString& AJson, const QString& AEntry) {
  T2DDrawObjectItem* item = CreateDrawObject(AKind);
  if (item == nullptr) {
    Report(QStringLiteral("%1: this build cannot show items of kind %2, skipped")
               .arg(AEntry, QString::number(AKind)));
    return false;
  }
  try {
    if (!item->AssignFromJson(AJson)) {
      Report(QStringLiteral("%1: item could not be read, skipped").arg(AEntry));
      FDrawObjectList.Remove(item);
      delete item;
      return false;
    }
    if (const QString field = sketra::drawing::ItemOutOfBounds(*item); !field.isEmpty()) {
      Report(QStringLiteral("%1: item outside the drawable range (%2), skipped").arg(AEntry, field));
      FDrawObjectList.Remove(item);
      delete item;
      return false;
    }
    // A note from elsewhere may hold more than a note here holds: it keeps what fits, and says so.
    if (const qsizetype had = BoundNoteOf(item); had > 0)
      Report(QStringLiteral("%1: text of %2 characters cut to the %3 a note holds")
                 .arg(AEntry, QString::number(had), QString::number(sketra::drawing::kMaxNoteTextLength)));
    // An item that could not be stored again is still shown (the cloud's copy holds it, and another
    // user's sheet is never saved from here); a save of it fails and names it. AJson is already in
    // the writer's form (a '/' read raw is escaped there); the item writing it back grows it by well
    // under 16 times (a single's fifteen digits where the text gave one, the members it lacked), so
    // only entries above a sixteenth of the limit are measured.
    if (AJson.size() * 3 > TSheetArchiveLayout::kMaxSmallEntry / 16) {
      if (const qint64 bytes = StoredJsonBytes(*item); bytes > TSheetArchiveLayout::kMaxSmallEntry)
        Report(QStringLiteral("%1: item would take %2 bytes stored again, more than an item entry holds; "
                              "the sheet cannot be saved with it")
                   .arg(AEntry, QString::number(bytes)));
    }
    item->UpdateorigValue();
    if (auto* affine = dynamic_cast<T2DAffineItem*>(item)) affine->SetTransformation();
    DressItem(item);
  } catch (const std::exception& e) {
    Report(QStringLiteral("%1: %2").arg(AEntry, QString::fromUtf8(e.what())));
    FDrawObjectList.Remove(item);
    delete item;
    return false;
  }
  return true;
}

void TSketraLayer::LoadArchive(const QString& AArchiveName, const QString& AFolder) {
  TSheetLoad load = TSheetLoad::Read(AArchiveName, AFolder, TileGrid());
  AttachLoad(load);
}

void TSketraLayer::AttachLoad(TSheetLoad& ALoad) {
  Clean();
  FLoadReport.clear();
  // What is loaded is nobody's change to undo; an item refused on the way is freed at once.
  FLoading = true;
  struct TLoadingEnd {
    bool& Flag;
    ~TLoadingEnd() { Flag = false; }
  } loadingEnd{FLoading};
  // Items that name the same media file share one copy of it.
  TMediaFileCache media;
  using TKind = TSheetLoad::TStep::TKind;
  for (const TSheetLoad::TStep& step : ALoad.Steps()) {
    switch (step.Kind) {
      case TKind::Report:
        Report(step.Text);
        break;
      case TKind::PenStyle:
        if (!ReadJsonToObject(QStringLiteral("TSketraPenStyte"), step.Text, *PenStyte()).Ok())
          Report(QStringLiteral("config.json cannot be read"));
        break;
      case TKind::Item:
        LoadItemFile(step.ItemKind, step.Text, step.Entry);
        break;
      case TKind::Tile:
        AttachTile(step.TileIndex, step.Ink.get());
        break;
    }
  }
}

void TSketraLayer::AttachTile(qint64 AIndex, TInkLayer* AInk) {
  const int columns = TileColumns();
  if (AInk == nullptr) {
    if (AIndex >= 0 && AIndex < LineLayerCount()) FLineLayerList[static_cast<size_t>(AIndex)].reset();
    return;
  }
  TInkLayer* tile =
      columns > 0 ? CreateLineLayer(static_cast<int>(AIndex % columns), static_cast<int>(AIndex / columns))
                  : nullptr;
  if (tile != nullptr && tile->TakeInk(*AInk)) {
    tile->Changed();
    return;
  }
  // Read for another picture than the one the sheet now lies on.
  Report(QStringLiteral("%1.linebuf: no tile of the picture has that index or size, skipped").arg(AIndex));
  if (tile != nullptr) FLineLayerList[static_cast<size_t>(AIndex)].reset();
}
