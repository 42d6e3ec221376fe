#pragma once

#include <QString>
#include <functional>

#include "persistence/MappedProperty.h"
#include "persistence/TBaseObject.h"
#include "platform/layers/TPositionedLayer.h"
#include "records/SketraEnums.h"

class T2DDrawContext;
class T2DLayerBase;
class TBitmap32;
class TItemPopupMenu;

// Every editable vector item of a sheet: a positioned layer of the view with a location in bitmap
// coordinates, a line width and a pen colour, the default hit test, the click/drag protocol with the
// context menu, clipboard copy and one-item-per-file JSON persistence of its published properties.
class T2DDrawObjectItem : public TPositionedLayer, public TBaseObject {
  SKETRA_MAPPED_CLASS(T2DDrawObjectItem)

 public:
  explicit T2DDrawObjectItem(TLayerCollection* ALayerCollection = nullptr);
  ~T2DDrawObjectItem() override;

  qint32 Thickness() const { return FThickness; }
  virtual void SetThickness(qint32 AValue);
  QString PenColor() const { return FPenColor; }
  virtual void SetPenColor(QString AValue);
  // Published bounds: the location rounded; writing only records the value for UpdateorigValue.
  qint32 GetLeft() const;
  qint32 GetTop() const;
  qint32 GetRight() const;
  qint32 GetBottom() const;
  void SetInitLeft(qint32 AValue) { InitLeft = AValue; }
  void SetInitTop(qint32 AValue) { InitTop = AValue; }
  void SetInitRight(qint32 AValue) { InitRight = AValue; }
  void SetInitBottom(qint32 AValue) { InitBottom = AValue; }

  bool ShowSizeBox() const { return GetShowSizeBox(); }
  bool ShowGrip() const { return GetShowGrip(); }
  bool CanMove() const { return GetCanMove(); }
  // The location in view coordinates.
  TFloatRect ViewRect() const { return GetAdjustedLocation(); }

  // The sheet that made or adopted the item (not owned); none for an item on its own.
  T2DLayerBase* Host() const { return FHost; }
  void SetHost(T2DLayerBase* AHost) { FHost = AHost; }
  // The host's context, or none without a host or context.
  T2DDrawContext* DrawContext() const;
  // The view's zoom from the host's context; 1 without one.
  float ContextScale() const;
  // Whether the item is being painted for a reader (an export), not for the editor's view.
  bool InReaderView() const;

  bool HitTest(int X, int Y) const override;
  void Paint(TBitmap32& ABuffer) const override;
  bool PaintsOwnState() const override { return true; }

  virtual bool GetShowGrip() const { return true; }
  virtual bool GetShowSizeBox() const { return true; }
  virtual bool GetCanMove() const { return true; }
  QString GetJsonString() const override;
  virtual void DoPaint(TBitmap32& ABuffer) const = 0;
  virtual void DoMouseMove(TCustomLayer* Sender, TShiftState Shift, int X, int Y);
  virtual void DoMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void BeforePopup() {}
  virtual void CopyToClipBoard() const;
  // What the clipboard's item format holds for this item: {"class":<kind>,"value":"<item JSON>"}.
  QString ClipboardText() const;
  virtual void UpdateorigValue();
  virtual bool CanClickEvent(int X, int Y, QString& AHint);

  // Reads the item from JSON text into itself; the text need not be braced. False when it does not
  // parse or the class is not registered; raises EJsonToObjectError when assigning fails.
  bool AssignFromJson(const QString& AJsonString);
  // One item per file. A file that cannot be replaced or written is silently not saved.
  void SaveToFile(const QString& AFileName) const;
  // A missing file changes nothing.
  bool LoadFormFile(const QString& AFileName);

  TLayerMouseEvent OnMouseDownEx;
  qint32 InitRight = 0, InitBottom = 0, InitTop = 0, InitLeft = 0;
  T2DDrawStyte DrawStyte = DS_None;
  TItemPopupMenu* PopupMenu = nullptr;
  std::function<void(T2DDrawObjectItem* Sender)> OnChangeEvent;
  bool CanEdit = false;
  std::function<bool(T2DDrawObjectItem* Sender)> OnPopup;

  bool IsMouseDown = false;
  bool IsClick = false;
  qint32 LastMouseX = 0, LastMouseY = 0;

 protected:
  // Repaint request for state changes the item makes itself.
  void RequestRepaint() { Changed(); }

 private:
  qint32 FThickness = 1;
  QString FPenColor;
  T2DLayerBase* FHost = nullptr;
};
