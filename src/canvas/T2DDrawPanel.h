#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "canvas/TItemPlacement.h"
#include "canvas/TItemPlacementHostIntf.h"
#include "canvas/TItemSelection.h"
#include "canvas/TPaperLayerList.h"
#include "canvas/TSheetItemMenu.h"
#include "canvas/TViewCompositor.h"
#include "canvas/TViewGeometry.h"
#include "drawing/T2DDrawContext.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TFloatRect.h"
#include "records/SketraEnums.h"
#include "sheets/TSheetHostIntf.h"
#include "sheets/TSketraLayer.h"

class T2DDrawObjectItem;
class TPictureFileEdit;
class TSheetCloudIntf;
class TRubberbandLayerEx;
class TSketraLayer;
class TTextEditorIntf;

// The two tool windows a right click on the drawing opens.
enum class TToolPopupKind { PenStyte, EraserSize };

// The model of the drawing area: the base picture, the stacked sheets and which one is current, the
// current item and tool, the eraser size and the view geometry (zoom, scroll, size) that sheets and
// items map through. The view widget paints Layers() and feeds input in plain values; it is not part
// of this class, so everything here runs without a display. It is the host of its sheets. The
// selection and its frame are TItemSelection's, the placing of new items TItemPlacement's; the mouse
// handling is in T2DDrawPanelMouse.cpp.
class T2DDrawPanel : public TSheetHostIntf, private TItemPlacementHostIntf {
 public:
  T2DDrawPanel();
  ~T2DDrawPanel() override;
  T2DDrawPanel(const T2DDrawPanel&) = delete;
  T2DDrawPanel& operator=(const T2DDrawPanel&) = delete;

  // The view's layer collection (sheet washes, ink tiles, items) and the base picture under it.
  TLayerCollection& Layers() override { return FLayers; }
  const TLayerCollection& Layers() const { return FLayers; }
  // What the sheets' items share: the zoom, the voice engine and the running voice note.
  T2DDrawContext& DrawContext() { return FDrawContext; }
  const TBitmap32& Picture() const { return FPicture; }
  int PictureWidth() const override { return FPicture.Width(); }
  int PictureHeight() const override { return FPicture.Height(); }

  // View geometry: the panel's client size, the zoom and the scroll position in view pixels.
  void SetViewSize(int AWidth, int AHeight);
  // The view widget was resized: the new size, then the layout (centred or top-left).
  void ViewResized(int AWidth, int AHeight);
  int ViewWidth() const { return FGeometry.ViewWidth(); }
  int ViewHeight() const { return FGeometry.ViewHeight(); }
  void SetScale(double AScale);
  double Scale() const override { return FGeometry.Scale(); }
  void SetScrollPosition(double AX, double AY);
  double ScrollX() const { return FGeometry.ScrollX(); }
  double ScrollY() const { return FGeometry.ScrollY(); }
  // The picture rectangle in view coordinates.
  TFloatRect PictureViewRect() const override;
  QPointF ControlToBitmap(int X, int Y) const override;

  // Loads the base picture, renaming the file to the extension its content shows; false (and
  // OnLoadErrorEvent) when the content is no known picture type.
  bool LoadPicture(const QString& AFileName);
  // A base picture file decoded apart from the panel: FileName is the file as renamed to its
  // content's extension; Image is null when the content is no picture the editor can read.
  struct TBasePicture {
    QString FileName;
    QImage Image;
  };
  // Decodes (and renames) the file as LoadPicture does; touches no panel, so it runs on any thread.
  static TBasePicture DecodePicture(const QString& AFileName);
  // Shows a picture DecodePicture made; false (and OnLoadErrorEvent) when it has none.
  bool AttachPicture(const TBasePicture& APicture);
  bool IsLoadPicture() const { return FIsLoadPicture; }

  TSketraLayer* Create2DLayer(TColor32 AColor);
  // A sheet put on top of the stack without the user's doing (another user's, arriving): the current
  // sheet, the tool and the selection stay. Once it holds its items, RaiseSelectionFrame keeps the
  // frame above them.
  TSketraLayer* Add2DLayer(TColor32 AColor);
  void RaiseSelectionFrame();
  // Whether a change of ASheet's items or visibility can concern the selection.
  bool SelectionTouches(const TSketraLayer& ASheet) const;
  void Remove2DLayer(TSketraLayer* ALayer);
  void Remove2DLayer(qint32 APaperID);
  TSketraLayer* GetLayer(qint32 APaperID) const;
  const TPaperLayerList& PaperLayerList() const { return FPaperLayerList; }
  TSketraLayer* CurPaperLayer() const { return FCurPaperLayer; }
  void SetCurPaperLayer(TSketraLayer* ALayer);
  // Moves the sheet at AFromIndex of the list (bottom first) to AToIndex and stacks every sheet's
  // layers in the new list order; indexes outside the list are ignored.
  void MovePaperLayer(int AFromIndex, int AToIndex);
  // 1-based position of the current sheet, 0 when none.
  int CurPaperIndex() const;
  void SelectNextCurPaperLayer();

  T2DDrawObjectItem* CurDrawObject() const override { return FSelection->Current(); }
  std::vector<T2DDrawObjectItem*> SelectedItems() const override;
  // The topmost shown item of the current sheet under the view point, or none.
  T2DDrawObjectItem* ItemAt(int X, int Y) const;
  // Shift+click: the item under the view point joins the selection or leaves it, when the user may
  // edit it; false when there is no such item.
  bool ToggleItemAt(int X, int Y);
  // Every shown item of the current sheet, when the user may edit it, as one selection (Ctrl+A).
  void SelectAllItems();
  // The rubber band being drawn with the move tool, in view coordinates; empty when none.
  QRect BandRect() const;
  // The sheet an item lies on (its host), or none.
  static TSketraLayer* SheetOf(const T2DDrawObjectItem* AItem);
  // The item's sheet when the user may change the item: it lies on the current sheet and the user
  // created that sheet. None otherwise. Every way in to an item (frame, keys, styles) asks this.
  TSketraLayer* EditableSheetOf(const T2DDrawObjectItem* AItem) const;
  void SetCurDrawObject(T2DDrawObjectItem* AItem) { FSelection->SetCurrent(AItem); }
  T2DDrawStyte DrawStyte() const override { return FDrawStyte; }
  void SetDrawStyte(T2DDrawStyte AValue);
  // A locked tool stays after each item instead of going back to the move tool; choosing another
  // tool ends the lock. Only tools that would go back can be locked.
  bool IsToolLocked() const { return FToolLocked; }
  void SetToolLocked(bool AValue) { FToolLocked = AValue && CanLockTool(FDrawStyte); }
  static bool CanLockTool(T2DDrawStyte AStyle);
  // Back to the move tool at once, without deselecting; ends a lock.
  void EndLockedTool();
  int EraserRadius() const override { return FEraserRadius; }
  void SetEraserRadius(int AValue) override { FEraserRadius = AValue; }
  qint32 ProjectID() const override { return FProjectID; }
  void SetProjectID(qint32 AValue) { FProjectID = AValue; }
  bool Inited() const override { return FInited; }
  void SetInited(bool AValue = true) { FInited = AValue; }
  // How strongly the sheets' washes show, 0 to 100 % of their stored alpha; display only. A change
  // composes the view again from what it keeps of each sheet.
  int WashStrength() const override { return FWashStrength; }
  void SetWashStrength(int APercent);
  TTextEditorIntf* Editor() const override { return FEditor; }
  // The editor box lent to the notes; what is typed into it goes into its note as it is typed. Input
  // past what a note holds is refused by the box, and OnShowMessage says so once a note's editing.
  void SetEditor(TTextEditorIntf* AEditor);
  // Who is signed in and where saved sheets go; not owned, may be null (nobody signed in).
  TSheetCloudIntf* Cloud() const override { return FCloud; }
  void SetCloud(TSheetCloudIntf* ACloud) { FCloud = ACloud; }
  qint32 MyOstrelID() const override;
  // The project folder of the signed-in user and the open project, ending with a separator.
  QString ProjectPath() const override;

  // ---- The sheets' host ----
  void SheetItemAdded(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) override;
  void SheetItemChanged(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) override;
  void SheetModified(TSketraLayer& ASheet) override;
  void SheetItemRemoved(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) override;
  void SheetItemDeleted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) override;
  void SheetItemsFreeing(TSketraLayer& ASheet) override;
  void SheetVisibilityChanged(TSketraLayer& ASheet) override;
  void SheetVisibilityApplied(TSketraLayer& ASheet) override;
  void RepaintSheet(TSketraLayer& ASheet) override;
  void SheetItemStarted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem, int X, int Y) override;
  void SheetItemPasted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem, TFloatPoint& AOffset) override;
  void SheetItemsPasted(TSketraLayer& ASheet, const std::vector<T2DDrawObjectItem*>& AItems,
                        TFloatPoint& AOffset) override;
  T2DDrawObjectItem* PasteControl(T2DControlStyte AControlStyte) override;
  // Goes to OnShowMessage.
  void SheetNotice(TSketraLayer& ASheet, const QString& AText) override;
  // The context menu a sheet's items of a kind share; built the first time an item asks for it and
  // freed with the sheet.
  TSheetItemMenu* ItemMenu(TSketraLayer* ASheet, TItemMenuKind AKind);

  // Selection and frame operations; the selection and its rules are Selection()'s.
  TItemSelection& Selection() { return *FSelection; }
  const TItemSelection& Selection() const { return *FSelection; }
  void ClearSelection();
  // The text of the open editor box into its note, the box staying open; the note's own sheet becomes
  // modified when the text changed and the user may edit it. Runs on every change of the box's text,
  // so whatever reads the sheets finds what was typed.
  void CommitTextEditor();
  // The note being edited takes the box's text and leaves edit mode; the box empties and hides.
  void CloseTextEditor();
  // The open editing session of a note (what it held before) as one step of its sheet; nothing when
  // the text did not change.
  void RecordTextSession();
  // Moves the rectangle by the offset, restarting at the visible left or top edge when the moved
  // rectangle would pass the visible part of the view; then advances the offset by 30 each way.
  void AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const;
  void DoObjectChange(T2DDrawObjectItem* Sender);
  void DoObjectMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  bool DoObjectPopup(T2DDrawObjectItem* Sender);
  void BeginSizeObject(int X, int Y);
  void RepaintView() override;
  // Asks for a repaint after the layers moved, were shown or hidden or zoomed, with nothing in them
  // changed: the view is composed again from what it keeps of each sheet.
  void RepaintStack() override;
  // Asks for a repaint of what lies over the layers only (eraser circle, tool picture).
  void RepaintFront();
  // Asks for a repaint after a change to the current sheet's layers only (pen, eraser).
  void RepaintCurrentSheet();
  // The frame takes its item's location again after a command changed the item.
  void UpdateSelectionFrame();
  // The selection frame; it lives in Layers(), hidden until an item is attached.
  TRubberbandLayerEx* RBLayer() const { return FSelection->Frame(); }
  // Puts a placed or pasted item into the selection frame: the frame shows in front, takes the view's
  // mouse and forwards it to the item's own handlers, and takes the item's location.
  void AttachToFrame(T2DDrawObjectItem* AItem);
  // The frame lets go of its item and hides.
  void DetachFrame();
  // Arrow-key nudging of the framed item (Qt::Key_Left, Key_Up, Key_Right, Key_Down), one picture pixel.
  void SetDrawObjectLocation(int Key);
  void SetDrawObjectSize(int Key);

  // Editor state the frame reads: the space bar held (temporary hand) and an open pen-style or
  // eraser-size pop-up.
  bool VKSPACEDown() const { return FVKSPACEDown; }
  void SetVKSPACEDown(bool AValue) { FVKSPACEDown = AValue; }
  bool ToolPopupOpen() const { return FToolPopupOpen; }
  void SetToolPopupOpen(bool AValue) { FToolPopupOpen = AValue; }
  // The cursor the view should show (numbers of sheets/ViewCursors.h) and the hint text (empty: no
  // hint). The view widget connects the two events.
  int Cursor() const { return FCursor; }
  void SetCursor(int ACursor);
  std::function<void(int ACursor)> OnCursorChange;
  const QString& Hint() const { return FHint; }
  void ShowHint(const QString& AText);
  void HideHint() { ShowHint(QString()); }
  // The hint of a button of the framed item under a view point (play, stop, restore size): it follows
  // the item's state while the pointer stays, and goes when the button is no longer there.
  void ShowClickHint(T2DDrawObjectItem* AItem, int X, int Y, const QString& AText);
  std::function<void(const QString& AText)> OnHint;
  // The tool's cursor as on entering the view.
  void DoViewMouseEnter();
  // The view's own handling of a press that the frame passes on (sheets of other users).
  std::function<void(TMouseButton Button, TShiftState Shift, int X, int Y)> OnViewMouseDown;

  // ---- Mouse input from the view (view coordinates; Shift carries the held buttons) ----
  // What the view widget calls: when the view's layer mouse events are on, the layers (items, the
  // frame) get the event first; then the view's own handling runs, told which layer took a press.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // A wheel turn scrolls vertically by -ADelta / 20 view pixels.
  void MouseWheel(int ADelta);
  // A wheel or touchpad event over the view. With Ctrl it zooms, one step of the scale table per notch
  // (down: smaller), about the view point AAt, whose picture point stays under it. Otherwise it
  // scrolls: a sideways wheel, or Shift with the wheel, scrolls sideways; a touchpad's pixel deltas
  // scroll by as many view pixels, a wheel's notches as MouseWheel does.
  void WheelAt(QPoint AAngleDelta, QPoint APixelDelta, Qt::KeyboardModifiers AModifiers, QPointF AAt);
  // The largest step of the scale table that shows the whole picture in the view (AWidthOnly: its
  // whole width); the smallest step when none does.
  int FitScaleIndex(bool AWidthOnly) const;
  // The view's own handling: strokes, erasing, new items, dragging the view.
  void ViewMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, TCustomLayer* LayerHit);
  void ViewMouseMove(TShiftState Shift, int X, int Y);
  void ViewMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void ViewMouseEnter();
  void ViewMouseLeave();
  // Whether presses reach the layers: on for a visible current sheet.
  bool LayerMouseEvents() const { return FLayerMouseEvents; }
  bool IsMouseDown() const { return FIsMouseDown; }
  bool IsMouseEnter() const { return FIsMouseEnter; }
  bool IsDrawLineMode() const { return FIsDrawLineMode; }
  // Where the eraser circle and the tool picture are drawn (view coordinates).
  TFloatPoint MouseCenter() const { return FMouseCenter; }
  // Milliseconds of a steady clock; pen points are spaced by it. Replaceable (tests drive it).
  std::function<quint32()> TickCount;
  // What TickCount is unless replaced.
  static quint32 SteadyTickCount();

  // Sets the tool back to the one the current sheet last used.
  void RestorDrawStyte();
  // The right-click tool windows: opened through OnToolPopup, closed on every left press on the
  // drawing and every tool change through OnCloseToolPopups.
  std::function<void(TToolPopupKind AKind)> OnToolPopup;
  std::function<void()> OnCloseToolPopups;
  void CloseToolPopups();
  // The picture drawn beside the mouse for the text-note and voice-note tools.
  void SetMousePicture(const QString& AFileName);
  const TBitmap32& MousePicture() const { return FMousePicture; }

  // ---- Zoom and scrolling ----
  static constexpr std::array<double, 7> ScaleTable = TViewGeometry::ScaleTable;
  int ScaleIndex() const { return FGeometry.ScaleIndex(); }
  // Zooms to a step of ScaleTable; an index outside the table is ignored.
  void ChangeScale(int AScaleIndex);
  // The same, keeping the picture point under the view point (AViewX, AViewY) where it is.
  void ChangeScaleAt(int AScaleIndex, double AViewX, double AViewY);
  // One step smaller (true) or larger; nothing before a base picture is loaded.
  void ChangeScale(bool IsDown);
  std::function<void()> OnChageScaleEvent;
  bool IsCenter() const { return FGeometry.IsCenter(); }
  void SetIsCenter(bool AValue);
  // Centres the picture (IsCenter) or scrolls back to the top-left, then re-applies the turned items'
  // rotations and updates the scroll bars.
  void UpdateLayout();
  TViewScrollBar HorzScrollBar() const;
  TViewScrollBar VertScrollBar() const;
  bool HScrollVisible() const { return HorzScrollBar().Visible; }
  bool VScrollVisible() const { return VertScrollBar().Visible; }
  // Scrolls by view pixels within the scrollable range.
  void ScrollBy(double ADX, double ADY);
  // Puts the thumbs where the view is scrolled; resets the paste offset.
  void SyncScrollBars();
  // A scroll bar moved by the user to a percentage of its travel.
  void SetScrollPercent(bool AVertical, double APercent);
  // Raised when the scroll bars change (range, visibility or thumb).
  std::function<void()> OnScrollBarsChange;
  void RepaintScrollBar();

  // ---- Painting ----
  // Brings ABuffer (resized to the view) up to date: white, the base picture, the sheets' layers, then
  // the eraser circle or the tool picture and the project text. Only what changed since the last
  // paint into the same buffer is painted again; PaintedRegion() tells where.
  void PaintView(TBitmap32& ABuffer);
  // The same picture painted with no cache at all, for checking what PaintView keeps between paints.
  void PaintViewFromScratch(TBitmap32& ABuffer);
  void DrawProjectString(TBitmap32& ABuffer) const;
  const QString& ProjectString() const { return FProjectString; }
  void SetProjectString(const QString& AValue);
  // Counts composites of the picture and the layers (not of the front drawing), and of the part under
  // the current sheet, for the view and tests.
  int CompositeCount() const { return FCompositor.CompositeCount(); }
  int UnderCompositeCount() const { return FCompositor.UnderCompositeCount(); }
  // The part of the buffer the last PaintView changed (view coordinates): what the widget repaints.
  const QRegion& PaintedRegion() const { return FCompositor.PaintedRegion(); }
  // Memory held by the view's caches.
  size_t ViewCacheBytes() const { return FCompositor.CacheBytes(); }
  // Of which the sheets' tiles, and how many tiles were painted from the layers so far.
  size_t ViewTileBytes() const { return FCompositor.TileBytes(); }
  int ViewTileRenderCount() const { return FCompositor.TileRenderCount(); }
  void SetViewTileBudget(size_t ABytes) { FCompositor.SetTileBudget(ABytes); }

  // ---- Touch ----
  // Gesture 1 hides the current sheet; gesture 2 raises OnRightGesture.
  void DoGesture(int AGestureID);
  std::function<void()> OnRightGesture;

  // Places a new item of the given kind on the current sheet: text and voice notes at (X, Y), pictures
  // from the dropped file, the open-picture dialog or the clipboard. A voice note is placed only when a
  // recording device opens; otherwise OnShowMessage gets "未检测到音频输入设备，请检查设置！".
  T2DDrawObjectItem* Add2DControl(T2DControlStyte AControlStyte, int X, int Y);
  // Files dropped on the view: each picture file (.bmp, .jpg, .jpeg, .png, .gif) in turn becomes the
  // dropped file and is placed on the current sheet.
  // Dropped at a view point, the first picture's top-left lies there (inside the picture); files
  // that are no picture are named to OnTipText.
  void DropFiles(const QStringList& AFileNames, std::optional<QPoint> AAt = std::nullopt);
  QString DropedFile() const { return FPlacement.DropedFile(); }
  // Offset of the next placed picture; scrolling resets it.
  TFloatPoint ObjectOffset() const { return FPlacement.ObjectOffset(); }
  void SetObjectOffset(const TFloatPoint& AValue) { FPlacement.SetObjectOffset(AValue); }

  // Capture device number given to new voice notes (a position in the list of capture devices).
  qint32 WaveInDeviceID() const { return FPlacement.WaveInDeviceID(); }
  void SetWaveInDeviceID(qint32 AValue) { FPlacement.SetWaveInDeviceID(AValue); }

  // A message for the user (the editor window shows it in its message box).
  std::function<void(const QString& AText)> OnShowMessage;
  // A short word for the window's tip line, gone with the next change the window hears of.
  std::function<void(const QString& AText)> OnTipText;
  // Fired after a drawing or item change; the sender is the sheet or null.
  std::function<void(void* Sender)> OnDrawObject;
  std::function<void(TSketraLayer* ALayer)> OnRemoveLayer;
  // A sheet was marked modified by its user (drawing, erasing, an item changed, a colour).
  std::function<void(TSketraLayer* ALayer)> OnSheetModified;
  std::function<void(const QString& AFileName)> OnLoadErrorEvent;
  // Fired for each dropped picture file before it is placed.
  std::function<void(const QString& AFileName)> OnDropFile;
  // The open-picture dialog: returns the chosen file, or an empty text when cancelled.
  std::function<QString()> OnChoosePicture;
  // Shows an item's context menu at a view point; the view runs the chosen entry (Execute).
  std::function<void(TSheetItemMenu* AMenu, int X, int Y)> OnShowItemMenu;
  // Raised on every repaint request; the view widget connects its update here.
  std::function<void()> OnRepaint;
  // Raised last while the panel is destroyed (its sheets and items are gone by then), so that a view
  // that outlives it lets go of it.
  std::function<void()> OnDestroy;
  // Editing pictures in the desktop's image program ("编辑" of a picture's menu).
  TPictureFileEdit& PictureEdit();
  // Counts repaint requests, for the view and for tests.
  int RepaintCount() const { return FRepaintCount; }

 private:
  void UpdateViewport();
  void PaintWith(TViewCompositor& ACompositor, TBitmap32& ABuffer);
  // Asks the view for a paint without spoiling a cache: what changed has told the compositor itself.
  void RequestRepaint();
  // Scroll position kept inside the scrollable range.
  void ClampScroll();
  // After a gesture: back to the move tool without deselecting, except for the hand, pen and eraser.
  void ReturnToMove();
  // A pen point at the view point when at least ASpacing ms passed since the last one.
  void TakePenPoint(TSketraLayer* ASheet, int X, int Y, quint32 ASpacing);
  // The current tool's item started at the press point; a new item marks the sheet modified.
  void StartItem(TSketraLayer* ASheet);
  QPoint PicturePoint(int X, int Y) const;
  void ApplyAffineTransformations();
  // ---- What placing items needs of the panel ----
  TSketraLayer* PlacementSheet() const override;
  bool HoldsSheet(const TSketraLayer* ASheet) const override;
  std::optional<QString> ChoosePicture() override;
  void PlacementNotice(const QString& AText) override;
  void PictureDropped(const QString& AFileName) override;
  void PlacementTip(const QString& AText) override;
  // The placed item is selected, its sheet modified, and the tool goes back to moving.
  void ItemPlaced(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) override;
  // The item whose button hint shows changed: the hint is asked of it again where it was given.
  void RefreshClickHint();

  // First: the sheets and items that reach it go before it.
  T2DDrawContext FDrawContext;
  TLayerCollection FLayers;
  // Each sheet's item menus, by kind; the menus outlive the sheet's items.
  std::map<const TSketraLayer*, std::array<std::unique_ptr<TSheetItemMenu>, 5>> FItemMenus;
  // The current item and the selection frame. Declared after FLayers: the frame leaves the collection
  // before the collection goes.
  std::unique_ptr<TItemSelection> FSelection;
  TBitmap32 FPicture;
  TPaperLayerList FPaperLayerList;
  TSketraLayer* FCurPaperLayer = nullptr;
  // The note being edited and what it held when its editing began.
  TSketraLayer::TItemChange FTextSession;
  T2DDrawStyte FDrawStyte = DS_Move;
  int FEraserRadius = 10;
  qint32 FProjectID = 0;
  bool FInited = false;
  int FWashStrength = 100;
  bool FIsLoadPicture = false;
  TTextEditorIntf* FEditor = nullptr;
  TSheetCloudIntf* FCloud = nullptr;
  // Zoom, scroll and view size; what the layers map through is set from it by UpdateViewport.
  TViewGeometry FGeometry;
  int FRepaintCount = 0;
  // Placing new items; reads the view through FGeometry.
  TItemPlacement FPlacement{*this, FGeometry};
  // Made on first use; holds pointers to items that it compares with the live ones before use.
  std::unique_ptr<TPictureFileEdit> FPictureEdit;
  bool FVKSPACEDown = false;
  bool FToolPopupOpen = false;
  // The press being released opened an item's own menu: the tool's window stays shut.
  bool FItemMenuOpened = false;
  // A callout tool was pressed on empty space (at FMouseMoveX, FMouseMoveY): the release places it.
  bool FCalloutPressed = false;
  // The move tool was pressed on empty space (at FMouseMoveX, FMouseMoveY): a rubber band to FBandEnd
  // selects what it touches on release; with Shift it adds to the selection.
  bool FBanding = false;
  bool FBandAdds = false;
  QPoint FBandEnd;
  // The press was a Shift+click that changed the selection: it starts nothing else.
  bool FPressToggled = false;
  int FCursor = 0;
  QString FHint;
  // The item and view point of a button hint; none for other hints.
  T2DDrawObjectItem* FHintItem = nullptr;
  QPoint FHintPoint;
  quint32 FLastTick = 0;
  bool FIsDrawLineMode = false;
  T2DDrawStyte FOldDrawStyte = DS_Move;
  bool FToolLocked = false;
  bool FLayerMouseEvents = false;
  bool FDeliveringPress = false;
  QString FProjectString;
  TBitmap32 FMousePicture;
  bool FIsMouseDown = false;
  bool FIsMouseMove = false;
  bool FIsMouseEnter = false;
  int FMouseMoveX = 0;
  int FMouseMoveY = 0;
  // What Ctrl with a touchpad's small wheel steps has turned short of one zoom step.
  int FZoomWheelRest = 0;
  TFloatPoint FMouseCenter{0, 0};
  // The cached composites of picture and layers; told here what changed.
  TViewCompositor FCompositor;
};
