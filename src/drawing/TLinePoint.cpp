#include "drawing/TLinePoint.h"

const TClassInfo& TLinePoint::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TLinePoint, TBaseObject>({
      MapProperty("X", &TLinePoint::X, &TLinePoint::SetX),
      MapProperty("Y", &TLinePoint::Y, &TLinePoint::SetY),
  });
  return info;
}
