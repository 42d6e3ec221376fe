#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "drawing/TTextEditorIntf.h"
#include "platform/raster/TBitmap32.h"

// Registers the drawing classes for every test of the program.
void EnsureDrawObjectsInitialized();

// Highest alpha within ARadius of (x, y), and whether the pixel there is of the given colour.
int MaxAlphaNear(const TBitmap32& ABitmap, int x, int y, int ARadius = 1);
int InkedPixels(const TBitmap32& ABitmap, const QRect& AArea);

// Writes a solid PNG of the given size and returns its path.
QString WritePng(const QTemporaryDir& ADir, const QString& AName, int AWidth, int AHeight,
                 QRgb AColor = 0xFF3366CCu);
QString WriteGarbage(const QTemporaryDir& ADir, const QString& AName);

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

  bool Visible = false;
  bool Focused = false;
  bool CaretAtEnd = false;

 private:
  T2DTextItem* FOwner = nullptr;
  QString FText;
  QRect FBounds;
};
