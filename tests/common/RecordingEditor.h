#pragma once

#include <QRect>
#include <QString>

#include "drawing/TTextEditorIntf.h"

// The shared editor as a plain record, standing in for the draw panel's edit control.
class TRecordingEditor : public TTextEditorIntf {
 public:
  T2DTextItem* OwnerItem() const override { return FOwner; }
  void SetOwnerItem(T2DTextItem* AItem) override { FOwner = AItem; }
  QString Text() const override { return FText; }
  void SetText(const QString& AText) override { FText = AText; }
  QRect Bounds() const override { return FBounds; }
  void SetBounds(const QRect& ABounds) override { FBounds = ABounds; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void SetFocus() override { Focused = true; }
  void MoveCaretToEnd() override { CaretAtEnd = true; }
  void SetTextFont(const QString& AFamily, int APointSize) override {
    FontFamily = AFamily;
    FontPointSize = APointSize;
  }
  QString FontFamily;
  int FontPointSize = 0;

  bool Visible = false;
  bool Focused = false;
  bool CaretAtEnd = false;

 private:
  T2DTextItem* FOwner = nullptr;
  QString FText;
  QRect FBounds;
};
