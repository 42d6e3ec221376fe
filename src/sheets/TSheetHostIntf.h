#pragma once

#include <vector>

#include <QPointF>
#include <QString>

#include "platform/raster/TFloatRect.h"
#include "records/SketraEnums.h"

class T2DDrawObjectItem;
class TLayerCollection;
class TSheetCloudIntf;
class TSketraLayer;
class TTextEditorIntf;

// Everything a sheet needs from whoever shows it (the draw panel), and the changes it reports back.
// The sheet never reaches the panel's tools, selection frame or zoom directly, so a sheet can live in
// a test, the command-line renderer or the editor alike.
class TSheetHostIntf {
 public:
  virtual ~TSheetHostIntf() = default;

  // ---- The view the sheet's layers live in and the picture under them ----
  virtual TLayerCollection& Layers() = 0;
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  virtual double Scale() const = 0;
  // The picture rectangle in view coordinates (where the wash is painted).
  virtual TFloatRect PictureViewRect() const = 0;
  virtual QPointF ControlToBitmap(int X, int Y) const = 0;

  // ---- The tool and who works with it ----
  virtual T2DDrawStyte DrawStyte() const = 0;
  virtual int EraserRadius() const = 0;
  virtual void SetEraserRadius(int AValue) = 0;
  // The in-place editor box text items open; may be null.
  virtual TTextEditorIntf* Editor() const = 0;
  // The signed-in user's id, 0 when nobody is signed in.
  virtual qint32 MyOstrelID() const = 0;
  virtual qint32 ProjectID() const = 0;
  // The project folder of the signed-in user and the open project, ending with a separator.
  virtual QString ProjectPath() const = 0;
  // Where saved sheets are uploaded; may be null.
  virtual TSheetCloudIntf* Cloud() const = 0;
  // False while the project is being opened: items made then are not undo steps.
  virtual bool Inited() const = 0;
  // How strongly the washes show, in percent of their stored alpha (0 to 100). Only what is painted
  // changes: the sheets' colours stay as stored.
  virtual int WashStrength() const { return 100; }
  // The item the user is working on, on any sheet; null when none.
  virtual T2DDrawObjectItem* CurDrawObject() const = 0;
  // Every selected item, the current one first (several when the user selected a group).
  virtual std::vector<T2DDrawObjectItem*> SelectedItems() const {
    std::vector<T2DDrawObjectItem*> items;
    if (T2DDrawObjectItem* item = CurDrawObject()) items.push_back(item);
    return items;
  }

  // ---- What the sheet reports ----
  virtual void RepaintView() = 0;
  // Only this sheet's own layers may have changed since the last repaint; the rest of the view did not.
  virtual void RepaintSheet(TSketraLayer& ASheet) {
    (void)ASheet;
    RepaintView();
  }
  // Only the order of the layers changed, nothing in them.
  virtual void RepaintStack() { RepaintView(); }
  // Every layer of the sheet was shown or hidden with it; nothing else about them changed.
  virtual void SheetVisibilityApplied(TSketraLayer& ASheet) { RepaintSheet(ASheet); }
  // A new item joined the sheet: the host connects its mouse, change and menu events.
  virtual void SheetItemAdded(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) = 0;
  // An item of the sheet changed, came back by redo or undo, or left it: the sheet has something to
  // save.
  virtual void SheetItemChanged(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) = 0;
  // The sheet became (or stays) modified by its user: something changed that a save would keep.
  virtual void SheetModified(TSketraLayer& ASheet) { (void)ASheet; }
  // An item left the sheet's live items (deleted or undone): nothing may stay selected or framed on it.
  virtual void SheetItemRemoved(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) = 0;
  // The user deleted the current item; sent after SheetItemRemoved.
  virtual void SheetItemDeleted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) = 0;
  // All of the sheet's items are about to be freed (emptying, reloading, destruction).
  virtual void SheetItemsFreeing(TSketraLayer& ASheet) = 0;
  // The sheet was shown or hidden: a hidden sheet keeps no selected item.
  virtual void SheetVisibilityChanged(TSketraLayer& ASheet) = 0;
  // The user started drawing a new item with the mouse at view point (X, Y); AItem is null when the
  // tool makes no item.
  virtual void SheetItemStarted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem, int X, int Y) = 0;
  // An item was pasted from the clipboard: the host places it (advancing AOffset) and selects it.
  virtual void SheetItemPasted(TSketraLayer& ASheet, T2DDrawObjectItem* AItem, TFloatPoint& AOffset) = 0;
  // Several items were pasted together: the host places them as one (advancing AOffset once) and
  // selects them all.
  virtual void SheetItemsPasted(TSketraLayer& ASheet, const std::vector<T2DDrawObjectItem*>& AItems,
                                TFloatPoint& AOffset) {
    for (T2DDrawObjectItem* item : AItems) SheetItemPasted(ASheet, item, AOffset);
  }
  // The clipboard holds a picture or plain text: the host places it as a new picture or text note,
  // as if the user had placed one; returns the item or null.
  virtual T2DDrawObjectItem* PasteControl(T2DControlStyte AControlStyte) = 0;
  // Something the user did was done only in part, and the user should know why (a pasted text cut
  // to what a note holds): the host shows the text.
  virtual void SheetNotice(TSketraLayer& ASheet, const QString& AText) {
    (void)ASheet;
    (void)AText;
  }
};
