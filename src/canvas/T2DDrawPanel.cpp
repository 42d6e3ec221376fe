#include "canvas/T2DDrawPanel.h"

#include <qnamespace.h>
#include <QDebug>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "canvas/PictureFileType.h"
#include "canvas/TPictureFileEdit.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/ViewCursors.h"
#include "drawing/NoteTextLimit.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TTextEditorIntf.h"
#include "host/TConfigPath.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/core/SafeFile.h"
#include "platform/core/UiThread.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetCloudIntf.h"
#include "sheets/TSketraLayer.h"

namespace {

// A base picture's file larger than this is refused; a decoded picture of that much would not fit in
// memory anyway.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;

}  // namespace

quint32 T2DDrawPanel::SteadyTickCount() {
  using namespace std::chrono;
  return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

T2DDrawPanel::T2DDrawPanel() {
  TickCount = SteadyTickCount;
  // A layer under the current sheet's wash that changes spoils the cached part under it.
  // A layer that changes spoils the view where it was and where it is; the compositor works out which
  // of its caches that touches when it paints.
  FLayers.OnLayerChange = [this](TCustomLayer* ALayer) {
    FCompositor.LayerChanged(ALayer);
    // A note that stopped or a picture back at its size: its button hint may be gone with the cause.
    if (FHintItem != nullptr && ALayer == FHintItem) RefreshClickHint();
  };
  FLayers.OnLayerRemove = [this](TCustomLayer* ALayer) {
    FCompositor.LayerRemoved(ALayer);
    if (FHintItem != nullptr && ALayer == FHintItem) HideHint();
  };
  FLayers.OnChange = [this] { RequestRepaint(); };
  // The frame hands a press on another user's sheet to the view's own handling; a press that came
  // through MouseDown reaches that handling right after the layers anyway.
  OnViewMouseDown = [this](TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FDeliveringPress) ViewMouseDown(Button, Shift, X, Y, nullptr);
  };
  // Presses reach the frame and the items of the current sheet only: an item of another sheet lies
  // under the mouse as the empty drawing does, so no gesture can frame, move or open it.
  FLayers.TakesMouse = [this](const TCustomLayer* ALayer) {
    const auto* item = dynamic_cast<const T2DDrawObjectItem*>(ALayer);
    return item == nullptr || (FCurPaperLayer != nullptr && SheetOf(item) == FCurPaperLayer);
  };
  FSelection = std::make_unique<TItemSelection>(FLayers, this);
  // Moving, sizing or turning an item is a change of its sheet.
  FSelection->Frame()->OnUserChange = [this](TRubberbandLayerEx* Sender) {
    DoObjectChange(Sender->ChildLayer());
  };
  // A button hint belongs to the framed item.
  FSelection->OnLetGo = [this] {
    if (FHintItem != nullptr) HideHint();
  };
  FSelection->OnCleared = [this] { CloseTextEditor(); };
}

T2DDrawPanel::~T2DDrawPanel() {
  // The box may outlive the panel.
  if (FEditor != nullptr) {
    FEditor->OnTextChanged = nullptr;
    FEditor->OnTextCut = nullptr;
  }
  FLayers.TakesMouse = nullptr;
  FLayers.OnChange = nullptr;
  FLayers.OnLayerChange = nullptr;
  FLayers.OnLayerRemove = nullptr;
  FSelection->Frame()->SetChildLayer(nullptr);
  FSelection->SetCurrent(nullptr);
  FCurPaperLayer = nullptr;
  // The sheets' layers live in FLayers: they go first.
  for (TSketraLayer* layer : FPaperLayerList) delete layer;
  FPaperLayerList.Clear();
  if (OnDestroy) std::exchange(OnDestroy, nullptr)();
}

void T2DDrawPanel::UpdateViewport() {
  FLayers.SetMapping(FGeometry.Mapping());
  // An open editor box stays over its note through zoom and scroll.
  if (FEditor != nullptr && FEditor->OwnerItem() != nullptr) FEditor->OwnerItem()->PlaceEditor();
}

void T2DDrawPanel::SetViewSize(int AWidth, int AHeight) {
  FGeometry.SetViewSize(AWidth, AHeight);
  UpdateViewport();
  // A larger view cannot stay scrolled past the end of the picture.
  ClampScroll();
}

void T2DDrawPanel::ViewResized(int AWidth, int AHeight) {
  SetViewSize(AWidth, AHeight);
  UpdateLayout();
}

void T2DDrawPanel::SetScale(double AScale) {
  if (!(AScale > 0)) return;
  FGeometry.SetScale(AScale);
  FDrawContext.SetScale(static_cast<float>(AScale));
  UpdateViewport();
}

void T2DDrawPanel::SetScrollPosition(double AX, double AY) {
  // Placed pictures start again from the newly visible part.
  if (AX != FGeometry.ScrollX() || AY != FGeometry.ScrollY()) FPlacement.SetObjectOffset(TFloatPoint{0, 0});
  FGeometry.SetScrollPosition(AX, AY);
  UpdateViewport();
}

TFloatRect T2DDrawPanel::PictureViewRect() const {
  return FGeometry.PictureViewRect();
}

QPointF T2DDrawPanel::ControlToBitmap(int X, int Y) const {
  return FGeometry.ControlToBitmap(X, Y);
}

bool T2DDrawPanel::LoadPicture(const QString& AFileName) {
  return AttachPicture(DecodePicture(AFileName));
}

T2DDrawPanel::TBasePicture T2DDrawPanel::DecodePicture(const QString& AFileName) {
  TBasePicture picture;
  picture.FileName = AFileName;
  const QString type = sketra::canvas::ContentPictureSuffix(AFileName);
  if (type.isEmpty()) return picture;
  picture.FileName = sketra::canvas::RenameToPictureSuffix(AFileName, type);
  // Read as a plain file only, and decoded from what was read: a link or a FIFO put in its place is
  // neither followed nor waited on.
  QString why;
  const std::optional<QByteArray> data =
      sketra::ReadRegularFile(picture.FileName, kMaxPictureFileBytes, &why);
  if (!data) {
    qWarning().noquote() << "base picture not read:" << why;
    return picture;
  }
  QImage image;
  if (!image.loadFromData(*data)) return picture;
  // Converted here, where it costs the caller's thread, not when the panel takes it.
  picture.Image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return picture;
}

bool T2DDrawPanel::AttachPicture(const TBasePicture& APicture) {
  FIsLoadPicture = false;
  if (APicture.Image.isNull()) {
    if (OnLoadErrorEvent) OnLoadErrorEvent(APicture.FileName);
    return false;
  }
  FPicture.Assign(APicture.Image);
  FGeometry.SetPictureSize(FPicture.Width(), FPicture.Height());
  FCompositor.InvalidatePicture();
  // Without a size yet the view has nothing to centre in; it lays out when it gets one.
  if (ViewWidth() > 0 && ViewHeight() > 0)
    UpdateLayout();
  else
    UpdateViewport();
  const auto tile = std::max({PictureHeight(), ViewHeight(), PictureWidth(), ViewWidth(), 1});
  LineTileSize = static_cast<quint32>(tile);
  FIsLoadPicture = true;
  RepaintView();
  return true;
}

TSketraLayer* T2DDrawPanel::Create2DLayer(TColor32 AColor) {
  DetachFrame();
  auto* layer = new TSketraLayer();
  layer->SetDrawContext(&FDrawContext);
  layer->Config()->SetColor(QString::number(static_cast<quint32>(AColor)));
  layer->BindDrawPanel(this);
  FPaperLayerList.Add(layer);
  SetCurPaperLayer(layer);
  SetDrawStyte(DS_Handle);
  ClearSelection();
  FLayerMouseEvents = true;
  return layer;
}

TSketraLayer* T2DDrawPanel::Add2DLayer(TColor32 AColor) {
  auto* layer = new TSketraLayer();
  layer->SetDrawContext(&FDrawContext);
  layer->Config()->SetColor(QString::number(static_cast<quint32>(AColor)));
  layer->BindDrawPanel(this);
  FPaperLayerList.Add(layer);
  return layer;
}

void T2DDrawPanel::RaiseSelectionFrame() {
  FSelection->Frame()->BringToFront();
}

void T2DDrawPanel::Remove2DLayer(TSketraLayer* ALayer) {
  const int index = FPaperLayerList.IndexOf(ALayer);
  if (index < 0) return;
  if (SelectionTouches(*ALayer)) ClearSelection();
  FPaperLayerList.Delete(index);
  if (FCurPaperLayer == ALayer) {
    FCurPaperLayer = nullptr;
    FSelection->SetCurrent(nullptr);
  }
  if (OnRemoveLayer) OnRemoveLayer(ALayer);
  delete ALayer;
  FItemMenus.erase(ALayer);
  RepaintView();
}

void T2DDrawPanel::Remove2DLayer(qint32 APaperID) {
  if (TSketraLayer* layer = GetLayer(APaperID)) Remove2DLayer(layer);
}

TSketraLayer* T2DDrawPanel::GetLayer(qint32 APaperID) const {
  for (TSketraLayer* layer : FPaperLayerList)
    if (layer->Config()->PaperID() == APaperID) return layer;
  return nullptr;
}

void T2DDrawPanel::SetCurPaperLayer(TSketraLayer* ALayer) {
  FCurPaperLayer = ALayer;
  FSelection->SheetChanged();
  FLayerMouseEvents = ALayer != nullptr && ALayer->Visible();
}

void T2DDrawPanel::MovePaperLayer(int AFromIndex, int AToIndex) {
  const int count = FPaperLayerList.Count();
  if (AFromIndex < 0 || AFromIndex >= count || AToIndex < 0 || AToIndex >= count || AFromIndex == AToIndex)
    return;
  TSketraLayer* sheet = FPaperLayerList[AFromIndex];
  FPaperLayerList.Delete(AFromIndex);
  FPaperLayerList.Insert(AToIndex, sheet);
  // Moving layers changes none of them: the view is composed again from what it keeps of each sheet.
  FCompositor.SetReordering(true);
  for (TSketraLayer* layer : FPaperLayerList) layer->BringToFront();
  // The frame stays above every sheet.
  FSelection->Frame()->BringToFront();
  FCompositor.SetReordering(false);
  RepaintStack();
}

int T2DDrawPanel::CurPaperIndex() const {
  return FCurPaperLayer != nullptr ? FPaperLayerList.IndexOf(FCurPaperLayer) + 1 : 0;
}

void T2DDrawPanel::SelectNextCurPaperLayer() {
  FCurPaperLayer = nullptr;
  // Choosing a sheet leaves the stack as the list has it.
  for (int i = FPaperLayerList.Count() - 1; i >= 0; --i) {
    TSketraLayer* layer = FPaperLayerList[i];
    if (layer->Visible()) {
      SetCurPaperLayer(layer);
      DetachFrame();
      break;
    }
  }
}

void T2DDrawPanel::SetDrawStyte(T2DDrawStyte AValue) {
  if (!FInited || AValue == FDrawStyte) return;
  CloseToolPopups();
  FDrawStyte = AValue;
  FOldDrawStyte = AValue;
  FToolLocked = false;
  if (FCurPaperLayer != nullptr) FCurPaperLayer->SetDrawStyte(AValue);
  SetCursor(AValue == DS_Handle ? crOpenHand : crDefault);
  FSelection->ToolChanged();
  const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
  if (AValue == DS_Text || AValue == DS_ColorText || AValue == DS_TextRoundRect || AValue == DS_TextEllipse)
    SetMousePicture(skin + QStringLiteral("文字框.png"));
  else if (AValue == DS_Audio)
    SetMousePicture(skin + QStringLiteral("语音弹框.png"));
  HideHint();
  RepaintView();
}

void T2DDrawPanel::RestorDrawStyte() {
  if (FCurPaperLayer != nullptr) SetDrawStyte(FCurPaperLayer->DrawStyte());
}

void T2DDrawPanel::ReturnToMove() {
  if (FToolLocked || FDrawStyte == DS_Handle || FDrawStyte == DS_Pen || FDrawStyte == DS_Eraser) return;
  const TItemSelection::TKeep keep(*FSelection);
  SetDrawStyte(DS_Move);
}

bool T2DDrawPanel::CanLockTool(T2DDrawStyte AStyle) {
  switch (AStyle) {
    case DS_None:
    case DS_Move:
    case DS_Handle:
    case DS_Pen:
    case DS_Eraser:
    case DS_Picture:
      return false;
    default:
      return true;
  }
}

void T2DDrawPanel::EndLockedTool() {
  FToolLocked = false;
  ReturnToMove();
}

void T2DDrawPanel::CloseToolPopups() {
  FToolPopupOpen = false;
  if (OnCloseToolPopups) OnCloseToolPopups();
}

void T2DDrawPanel::SetMousePicture(const QString& AFileName) {
  if (!FMousePicture.LoadFromFile(AFileName)) {
    qWarning().noquote() << "tool picture cannot be read:" << AFileName;
    FMousePicture.SetSize(0, 0);
  }
}

void T2DDrawPanel::SetWashStrength(int APercent) {
  const int value = std::clamp(APercent, 0, 100);
  if (value == FWashStrength) return;
  FWashStrength = value;
  // The washes are laid when the view is composed; the sheets' tiles hold none of them.
  RepaintStack();
}

qint32 T2DDrawPanel::MyOstrelID() const {
  return FCloud != nullptr ? FCloud->MyOstrelID() : 0;
}

TPictureFileEdit& T2DDrawPanel::PictureEdit() {
  if (!FPictureEdit) FPictureEdit = std::make_unique<TPictureFileEdit>(*this);
  return *FPictureEdit;
}

QString T2DDrawPanel::ProjectPath() const {
  return TConfigPath::Instance().ProjectPath(MyOstrelID(), FProjectID);
}

TSketraLayer* T2DDrawPanel::SheetOf(const T2DDrawObjectItem* AItem) {
  return AItem != nullptr ? dynamic_cast<TSketraLayer*>(AItem->Host()) : nullptr;
}

TSketraLayer* T2DDrawPanel::EditableSheetOf(const T2DDrawObjectItem* AItem) const {
  TSketraLayer* sheet = SheetOf(AItem);
  if (sheet == nullptr || sheet != FCurPaperLayer || !sheet->CanEdit()) return nullptr;
  return sheet;
}

void T2DDrawPanel::ClearSelection() {
  FSelection->Clear();
}

std::vector<T2DDrawObjectItem*> T2DDrawPanel::SelectedItems() const {
  const auto items = FSelection->Items();
  return {items.begin(), items.end()};
}

T2DDrawObjectItem* T2DDrawPanel::ItemAt(int X, int Y) const {
  if (FCurPaperLayer == nullptr || !FCurPaperLayer->Visible()) return nullptr;
  const T2DDrawObjectList& items = FCurPaperLayer->DrawObjectList();
  for (int i = items.Count() - 1; i >= 0; --i)
    if (items[i]->Visible() && items[i]->HitTest(X, Y)) return items[i];
  return nullptr;
}

bool T2DDrawPanel::ToggleItemAt(int X, int Y) {
  T2DDrawObjectItem* item = ItemAt(X, Y);
  if (item == nullptr || EditableSheetOf(item) == nullptr) return false;
  if (FEditor != nullptr && FEditor->OwnerItem() != nullptr) CloseTextEditor();
  FSelection->Toggle(item);
  FPressToggled = true;
  if (OnDrawObject) OnDrawObject(FCurPaperLayer);
  return true;
}

void T2DDrawPanel::SelectAllItems() {
  TSketraLayer* sheet = FCurPaperLayer;
  if (sheet == nullptr || !sheet->CanEdit() || !sheet->Visible()) return;
  std::vector<T2DDrawObjectItem*> items;
  const T2DDrawObjectList& list = sheet->DrawObjectList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Visible()) items.push_back(list[i]);
  if (items.empty()) return;
  if (FEditor != nullptr && FEditor->OwnerItem() != nullptr) CloseTextEditor();
  FSelection->SelectItems(std::move(items));
  if (OnDrawObject) OnDrawObject(sheet);
}

// ---- the sheets' host ---------------------------------------------------------------------------

TSheetItemMenu* T2DDrawPanel::ItemMenu(TSketraLayer* ASheet, TItemMenuKind AKind) {
  auto& menu = FItemMenus[ASheet][static_cast<size_t>(AKind)];
  if (!menu) menu = std::make_unique<TSheetItemMenu>(this, ASheet, AKind);
  return menu.get();
}

void T2DDrawPanel::SheetItemAdded(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) {
  AItem->PopupMenu = ItemMenu(&ASheet, TSheetItemMenu::KindOf(AItem->DrawStyte));
  AItem->OnChangeEvent = [this](T2DDrawObjectItem* Sender) { DoObjectChange(Sender); };
  // The layer's own press belongs to the panel; OnMouseDownEx stays the item's, for the frame.
  AItem->OnMouseDown = [this](TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    DoObjectMouseDown(Sender, Button, Shift, X, Y);
  };
  AItem->OnPopup = [this](T2DDrawObjectItem* Sender) { return DoObjectPopup(Sender); };
}

void T2DDrawPanel::SheetItemChanged(TSketraLayer&, T2DDrawObjectItem* AItem) {
  DoObjectChange(AItem);
}

void T2DDrawPanel::SheetModified(TSketraLayer& ASheet) {
  if (OnSheetModified) OnSheetModified(&ASheet);
}

void T2DDrawPanel::SheetItemRemoved(TSketraLayer&, T2DDrawObjectItem* AItem) {
  FSelection->ItemRemoved(AItem);
}

void T2DDrawPanel::SheetItemDeleted(TSketraLayer& ASheet, T2DDrawObjectItem*) {
  DetachFrame();
  FLayers.SetMouseListener(nullptr);
  if (OnDrawObject) OnDrawObject(&ASheet);
}

bool T2DDrawPanel::SelectionTouches(const TSketraLayer& ASheet) const {
  // The current sheet's, or one that holds a selected item: another sheet changing behind the user's
  // back (another user's, reloaded) leaves the user's frame where it is.
  if (&ASheet == FCurPaperLayer) return true;
  const auto items = FSelection->Items();
  return std::any_of(items.begin(), items.end(), [&](const T2DDrawObjectItem* AItem) {
    return ASheet.DrawObjectList().IndexOf(AItem) >= 0;
  });
}

void T2DDrawPanel::SheetItemsFreeing(TSketraLayer& ASheet) {
  if (SelectionTouches(ASheet)) ClearSelection();
  if (SheetOf(FTextSession.Item) == &ASheet) FTextSession = {};
  // A menu must not keep naming an item that is about to go.
  const auto menus = FItemMenus.find(&ASheet);
  if (menus == FItemMenus.end()) return;
  for (auto& menu : menus->second)
    if (menu) menu->SetItemTags(nullptr);
}

void T2DDrawPanel::SheetVisibilityChanged(TSketraLayer& ASheet) {
  if (SelectionTouches(ASheet)) FSelection->SheetVisibilityChanged(ASheet);
}

void T2DDrawPanel::SheetVisibilityApplied(TSketraLayer&) {
  RepaintStack();
}

void T2DDrawPanel::SheetItemStarted(TSketraLayer&, T2DDrawObjectItem* AItem, int X, int Y) {
  // Current first: the frame takes the current item into its corner drag.
  FSelection->SetCurrent(AItem);
  if (AItem != nullptr) BeginSizeObject(X, Y);
}

void T2DDrawPanel::SheetItemPasted(TSketraLayer&, T2DDrawObjectItem* AItem, TFloatPoint& AOffset) {
  TFloatRect r = AItem->Location();
  AdjustPastePosition(r, AOffset);
  AItem->SetLocation(r);
  FSelection->Select(AItem);
}

void T2DDrawPanel::SheetItemsPasted(TSketraLayer&, const std::vector<T2DDrawObjectItem*>& AItems,
                                    TFloatPoint& AOffset) {
  if (AItems.empty()) return;
  // The group keeps its shape: its bounds are placed as one item would be, and every item follows.
  TFloatRect bounds = TRubberbandLayerEx::ItemBounds(*AItems.front());
  for (const T2DDrawObjectItem* item : AItems) {
    const TFloatRect r = TRubberbandLayerEx::ItemBounds(*item);
    bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
              std::max(bounds.Bottom, r.Bottom)};
  }
  TFloatRect placed = bounds;
  AdjustPastePosition(placed, AOffset);
  const TFloat dx = placed.Left - bounds.Left, dy = placed.Top - bounds.Top;
  for (T2DDrawObjectItem* item : AItems) {
    TFloatRect r = item->Location();
    item->SetLocation({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
  }
  FSelection->SelectItems(AItems);
}

T2DDrawObjectItem* T2DDrawPanel::PasteControl(T2DControlStyte AControlStyte) {
  return Add2DControl(AControlStyte, 0, 0);
}

void T2DDrawPanel::SetEditor(TTextEditorIntf* AEditor) {
  if (FEditor != nullptr) {
    FEditor->OnTextChanged = nullptr;
    FEditor->OnTextCut = nullptr;
  }
  FEditor = AEditor;
  if (FEditor == nullptr) return;
  FEditor->OnTextChanged = [this] { CommitTextEditor(); };
  FEditor->OnTextCut = [this] {
    if (OnShowMessage) OnShowMessage(sketra::drawing::NoteTextTooLongMessage());
  };
}

void T2DDrawPanel::SheetNotice(TSketraLayer&, const QString& AText) {
  if (OnShowMessage) OnShowMessage(AText);
}

void T2DDrawPanel::CommitTextEditor() {
  if (FEditor == nullptr) return;
  T2DTextItem* note = FEditor->OwnerItem();
  if (note == nullptr) return;
  const QString text = FEditor->Text();
  if (text == note->Text()) return;
  TSketraLayer* sheet = SheetOf(note);
  // Another user's note keeps its text (the box opens only on the user's own notes anyway).
  if (sheet != nullptr && !sheet->CanEdit()) return;
  // What a note held when its editing began is what one undo gives back.
  if (sheet != nullptr && FTextSession.Item != note) {
    RecordTextSession();
    // The press that opened the box must not record the typing a second time when it is let go.
    sheet->FlushItemChange();
    FTextSession = TSketraLayer::TItemChange{note, TSketraLayer::ItemState(*note), {}};
  }
  note->SetText(text);
  if (sheet == nullptr) return;
  sheet->SetModified(true);
  if (OnDrawObject) OnDrawObject(sheet);
}

void T2DDrawPanel::CloseTextEditor() {
  if (FEditor == nullptr || FEditor->OwnerItem() == nullptr) return;
  CommitTextEditor();
  // The buttons' refresh after the commit may have closed the box already.
  T2DTextItem* note = FEditor->OwnerItem();
  if (note == nullptr) return;
  // Let go first: emptying the box must not reach the note as a change of its text.
  FEditor->SetOwnerItem(nullptr);
  note->SetIsEditMode(false);
  FEditor->SetText(QString());
  FEditor->Hide();
  RecordTextSession();
}

void T2DDrawPanel::RecordTextSession() {
  TSketraLayer::TItemChange change = std::exchange(FTextSession, TSketraLayer::TItemChange{});
  TSketraLayer* sheet = SheetOf(change.Item);
  if (sheet == nullptr || sheet->DrawObjectList().IndexOf(change.Item) < 0) return;
  change.After = TSketraLayer::ItemState(*change.Item);
  std::vector<TSketraLayer::TItemChange> changes;
  changes.push_back(std::move(change));
  sheet->RecordItemChanges(std::move(changes));
}

void T2DDrawPanel::AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const {
  FGeometry.AdjustPastePosition(ARect, AOffset);
}

void T2DDrawPanel::DoObjectChange(T2DDrawObjectItem* Sender) {
  // The change is the item's own sheet's, whichever sheet is current; a sheet of another user is
  // never marked (SetModified keeps it unmodified).
  TSketraLayer* sheet = Sender != nullptr ? SheetOf(Sender) : FCurPaperLayer;
  if (sheet == nullptr) return;
  sheet->SetModified(true);
  if (OnDrawObject) OnDrawObject(sheet);
}

void T2DDrawPanel::AttachToFrame(T2DDrawObjectItem* AItem) {
  FSelection->Attach(AItem);
}

void T2DDrawPanel::DetachFrame() {
  FSelection->Detach();
}

void T2DDrawPanel::SetCursor(int ACursor) {
  if (ACursor == FCursor) return;
  FCursor = ACursor;
  if (OnCursorChange) OnCursorChange(ACursor);
}

void T2DDrawPanel::ShowHint(const QString& AText) {
  FHintItem = nullptr;
  if (AText == FHint) return;
  FHint = AText;
  if (OnHint) OnHint(AText);
}

void T2DDrawPanel::ShowClickHint(T2DDrawObjectItem* AItem, int X, int Y, const QString& AText) {
  ShowHint(AText);
  FHintItem = AText.isEmpty() ? nullptr : AItem;
  FHintPoint = QPoint(X, Y);
}

void T2DDrawPanel::RefreshClickHint() {
  T2DDrawObjectItem* item = FHintItem;
  QString text;
  if (item->Visible() && FSelection->Frame()->Visible() && FSelection->Framed() == item &&
      item->CanClickEvent(FHintPoint.x(), FHintPoint.y(), text))
    ShowClickHint(item, FHintPoint.x(), FHintPoint.y(), text);
  else
    HideHint();
}

void T2DDrawPanel::UpdateSelectionFrame() {
  FSelection->UpdateFrame();
  RepaintView();
}

void T2DDrawPanel::RepaintView() {
  FCompositor.InvalidateLayers();
  RepaintCurrentSheet();
}

void T2DDrawPanel::RepaintStack() {
  FCompositor.InvalidateStack();
  RepaintCurrentSheet();
}

void T2DDrawPanel::RepaintSheet(TSketraLayer& ASheet) {
  FCompositor.InvalidateRun(ASheet.BGLayer());
  RepaintCurrentSheet();
}

void T2DDrawPanel::RepaintCurrentSheet() {
  sketra::AssertUiThread("T2DDrawPanel::RepaintCurrentSheet");
  FCompositor.InvalidateCurrentSheet();
  ++FRepaintCount;
  if (OnRepaint) OnRepaint();
}

void T2DDrawPanel::RepaintFront() {
  RequestRepaint();
}

void T2DDrawPanel::RequestRepaint() {
  sketra::AssertUiThread("T2DDrawPanel::RequestRepaint");
  ++FRepaintCount;
  if (OnRepaint) OnRepaint();
}

T2DDrawObjectItem* T2DDrawPanel::Add2DControl(T2DControlStyte AControlStyte, int X, int Y) {
  return FPlacement.Add2DControl(AControlStyte, X, Y);
}

void T2DDrawPanel::DropFiles(const QStringList& AFileNames, std::optional<QPoint> AAt) {
  FPlacement.DropFiles(AFileNames, AAt);
}

TSketraLayer* T2DDrawPanel::PlacementSheet() const {
  return FCurPaperLayer;
}

bool T2DDrawPanel::HoldsSheet(const TSketraLayer* ASheet) const {
  return FPaperLayerList.IndexOf(ASheet) >= 0;
}

std::optional<QString> T2DDrawPanel::ChoosePicture() {
  if (!OnChoosePicture) return std::nullopt;
  return OnChoosePicture();
}

void T2DDrawPanel::PlacementNotice(const QString& AText) {
  if (OnShowMessage) OnShowMessage(AText);
}

void T2DDrawPanel::PlacementTip(const QString& AText) {
  if (OnTipText) OnTipText(AText);
}

void T2DDrawPanel::PictureDropped(const QString& AFileName) {
  if (OnDropFile) OnDropFile(AFileName);
}

void T2DDrawPanel::ItemPlaced(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) {
  FSelection->Select(AItem);
  ASheet.SetModified(true);
  ReturnToMove();
  if (OnDrawObject) OnDrawObject(&ASheet);
  RepaintView();
}

// ---- zoom and scrolling ------------------------------------------------------------------------

void T2DDrawPanel::ApplyAffineTransformations() {
  for (TSketraLayer* sheet : FPaperLayerList) {
    for (T2DDrawObjectItem* item : sheet->DrawObjectList())
      if (auto* affine = dynamic_cast<T2DAffineItem*>(item)) affine->SetTransformation();
  }
}

void T2DDrawPanel::ChangeScale(int AScaleIndex) {
  // The picture point in the middle of the view stays in the middle, so a zoom does not lose the place
  // the user was looking at.
  ChangeScaleAt(AScaleIndex, FGeometry.ViewWidth() / 2.0, FGeometry.ViewHeight() / 2.0);
}

void T2DDrawPanel::ChangeScaleAt(int AScaleIndex, double AViewX, double AViewY) {
  if (!TViewGeometry::IsScaleIndex(AScaleIndex)) return;
  const TViewMapping before = FGeometry.Mapping();
  const double pictureX = (AViewX - before.OffsetX) / before.ScaleX;
  const double pictureY = (AViewY - before.OffsetY) / before.ScaleY;
  FGeometry.SetScaleIndex(AScaleIndex);
  SetScale(ScaleTable[static_cast<size_t>(AScaleIndex)]);
  const double scale = FGeometry.Scale();
  SetScrollPosition(std::round(pictureX * scale - AViewX), std::round(pictureY * scale - AViewY));
  ClampScroll();
  ApplyAffineTransformations();
  SyncScrollBars();
  RepaintStack();
  if (OnChageScaleEvent) OnChageScaleEvent();
}

int T2DDrawPanel::FitScaleIndex(bool AWidthOnly) const {
  const int pictureW = PictureWidth(), pictureH = PictureHeight();
  const int viewW = ViewWidth(), viewH = ViewHeight();
  for (int i = static_cast<int>(ScaleTable.size()) - 1; i > 0; --i) {
    const double scale = ScaleTable[static_cast<size_t>(i)];
    if (pictureW * scale <= viewW && (AWidthOnly || pictureH * scale <= viewH)) return i;
  }
  return 0;
}

void T2DDrawPanel::ChangeScale(bool IsDown) {
  if (!FIsLoadPicture) return;
  const int index = FGeometry.StepScaleIndex(IsDown);
  if (index != FGeometry.ScaleIndex()) ChangeScale(index);
}

void T2DDrawPanel::SetIsCenter(bool AValue) {
  if (AValue == FGeometry.IsCenter()) return;
  FGeometry.SetIsCenter(AValue);
  UpdateLayout();
}

TViewScrollBar T2DDrawPanel::HorzScrollBar() const {
  return FGeometry.HorzScrollBar();
}

TViewScrollBar T2DDrawPanel::VertScrollBar() const {
  return FGeometry.VertScrollBar();
}

void T2DDrawPanel::ClampScroll() {
  const QPointF p = FGeometry.ClampedScroll();
  if (p.x() != ScrollX() || p.y() != ScrollY()) SetScrollPosition(p.x(), p.y());
}

void T2DDrawPanel::ScrollBy(double ADX, double ADY) {
  const QPointF p = FGeometry.ScrolledBy(ADX, ADY);
  if (p.x() == ScrollX() && p.y() == ScrollY()) return;
  SetScrollPosition(p.x(), p.y());
  // The compositor sees the scroll in the mapping and keeps what stays in view.
  RequestRepaint();
}

void T2DDrawPanel::UpdateLayout() {
  const QPointF p = FGeometry.LayoutScroll();
  SetScrollPosition(p.x(), p.y());
  ApplyAffineTransformations();
  SyncScrollBars();
  RepaintStack();
}

void T2DDrawPanel::SyncScrollBars() {
  FPlacement.SetObjectOffset(TFloatPoint{0, 0});
  FGeometry.SyncPercents();
  RepaintScrollBar();
}

void T2DDrawPanel::SetScrollPercent(bool AVertical, double APercent) {
  const double position = FGeometry.PercentPosition(AVertical, APercent);
  FGeometry.SetPercent(AVertical, APercent);
  if (AVertical)
    SetScrollPosition(ScrollX(), position);
  else
    SetScrollPosition(position, ScrollY());
  FPlacement.SetObjectOffset(TFloatPoint{0, 0});
  RequestRepaint();
}

void T2DDrawPanel::RepaintScrollBar() {
  if (OnScrollBarsChange) OnScrollBarsChange();
}

// ---- painting ----------------------------------------------------------------------------------

void T2DDrawPanel::SetProjectString(const QString& AValue) {
  if (AValue == FProjectString) return;
  FProjectString = AValue;
  RepaintFront();
}

void T2DDrawPanel::PaintView(TBitmap32& ABuffer) {
  PaintWith(FCompositor, ABuffer);
}

void T2DDrawPanel::PaintViewFromScratch(TBitmap32& ABuffer) {
  TViewCompositor fresh;
  ABuffer = TBitmap32();
  PaintWith(fresh, ABuffer);
}

void T2DDrawPanel::PaintWith(TViewCompositor& ACompositor, TBitmap32& ABuffer) {
  // Ink taken since the last paint is burnt into its tiles first; the tiles report what they took.
  for (TSketraLayer* sheet : FPaperLayerList)
    if (sheet->LineDirty()) sheet->FlushLine();
  const TCustomLayer* wash = FCurPaperLayer != nullptr ? FCurPaperLayer->BGLayer() : nullptr;
  TViewFront front;
  front.Inited = FInited;
  front.DrawStyte = FDrawStyte;
  front.MouseCenter = FMouseCenter;
  front.MouseEnter = FIsMouseEnter;
  front.EraserRadius = FEraserRadius;
  front.MousePicture = &FMousePicture;
  front.ProjectString = FProjectString;
  front.Band = BandRect();
  ACompositor.Paint(ABuffer, TViewContent{FPicture, FLayers, FGeometry, wash}, front);
}

void T2DDrawPanel::DrawProjectString(TBitmap32& ABuffer) const {
  TViewCompositor::DrawProjectString(ABuffer, FProjectString, HScrollVisible());
}
