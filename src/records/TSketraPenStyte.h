#pragma once

#include "persistence/TBaseObject.h"
#include "records/SketraEnums.h"

// The pen style of a sheet.
class TSketraPenStyte : public TBaseObject {
  SKETRA_MAPPED_CLASS(TSketraPenStyte)

  SKETRA_PROPERTY(T2DPenColor, PenColor)
  SKETRA_PROPERTY(T2DPenColor, PenBackColor)
  SKETRA_PROPERTY(T2DPenThickness, PenThickness)

 public:
  TSketraPenStyte();

  qint32 FontSize() const { return FFontSize; }
  // 0 leaves the size unchanged, also when read from JSON.
  void SetFontSize(qint32 AValue);

 private:
  qint32 FFontSize = 15;
};
