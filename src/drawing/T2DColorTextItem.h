#pragma once

#include "drawing/T2DTextItem.h"

// A text note on a translucent white box; its text stays at 9 points at every zoom.
class T2DColorTextItem : public T2DTextItem {
  SKETRA_MAPPED_CLASS(T2DColorTextItem)

 public:
  explicit T2DColorTextItem(TLayerCollection* ALayerCollection = nullptr) : T2DTextItem(ALayerCollection) {}

  // Carried in the record; drawing does not read them.
  QString PenBackColor() const { return FPenBackColor; }
  void SetPenBackColor(QString AValue) { FPenBackColor = std::move(AValue); }
  qint32 FontSize() const { return FFontSize; }
  void SetFontSize(qint32 AValue);

  void DrawExpanded(TBitmap32& ABuffer) const override;
  // Fixed, whatever the zoom.
  int TextPointSize() const override { return 9; }

  // The box's 1-pixel outline: black, written over what lies beneath.
  static constexpr TColor32 kOutlineColor = 0xFF000000u;

 private:
  QString FPenBackColor;
  qint32 FFontSize = 0;
};
