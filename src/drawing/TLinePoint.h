#pragma once

#include "persistence/MappedProperty.h"
#include "persistence/TBaseObject.h"
#include "persistence/TXdColleObjectList.h"

// One point of a stroke, bitmap coordinates.
class TLinePoint : public TBaseObject {
  SKETRA_MAPPED_CLASS(TLinePoint)
  SKETRA_PROPERTY(float, X)
  SKETRA_PROPERTY(float, Y)

 public:
  TLinePoint() = default;
  TLinePoint(float AX, float AY) : FX(AX), FY(AY) {}
};

using TLinePointList = TXdColleObjectList<TLinePoint>;
