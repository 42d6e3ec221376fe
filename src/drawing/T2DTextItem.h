#pragma once

#include "drawing/T2DShrinkItem.h"

class TTextEditorIntf;

// A plain text note, edited in place with the view's shared editor.
class T2DTextItem : public T2DShrinkItem {
  SKETRA_MAPPED_CLASS(T2DTextItem)

 public:
  explicit T2DTextItem(TLayerCollection* ALayerCollection = nullptr);
  ~T2DTextItem() override;

  QString Text() const { return FText; }
  // Stores and asks for a repaint.
  void SetText(QString AValue);
  bool IsEditMode() const { return FIsEditMode; }
  virtual void SetIsEditMode(bool AValue);
  TTextEditorIntf* Editor() const { return FEditor; }
  void SetEditor(TTextEditorIntf* AEditor);
  void ShowEditor();
  // Gives the editor back when another item owns it: that item takes the editor's text.
  void ReleaseEditor();
  // Puts the editor over the note where the view shows it now.
  void PlaceEditor();

  // Draws nothing here; the callouts draw their frame.
  virtual void DrawFrame(TBitmap32& ABuffer) const;
  void DrawExpanded(TBitmap32& ABuffer) const override;
  void SetIsMinMode(bool AValue) override;
  bool GetShowSizeBox() const override { return !IsMinMode(); }
  bool GetCanMove() const override { return !FIsEditMode; }
  // A note being edited frames its editor box where the box is, not where the note is.
  bool PaintsOwnState() const override { return !FIsEditMode; }
  void DoMouseMove(TCustomLayer* Sender, TShiftState Shift, int X, int Y) override;
  void DoMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoDblClick(TCustomLayer* Sender);

  // The string shown: the trimmed text, or the placeholder when that is empty (nothing for a reader).
  QString DisplayText() const;
  // Point size of plain text at a view zoom (12 at 100 %); 0 for zooms off the zoom table.
  static int FontSizeForZoom(double AZoom);
  // The font the note's text is drawn in at the view's zoom now; the editor box takes it too.
  static QString TextFontFamily();
  virtual int TextPointSize() const;

 private:
  QString FText;
  bool FIsEditMode = false;
  TTextEditorIntf* FEditor = nullptr;
};
