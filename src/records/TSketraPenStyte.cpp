#include "records/TSketraPenStyte.h"

TSketraPenStyte::TSketraPenStyte() {
  SetPenColor(PC_Red);
  SetPenBackColor(PC_Black);
  SetPenThickness(PT_One);
}

void TSketraPenStyte::SetFontSize(qint32 AValue) {
  if (AValue != 0) FFontSize = AValue;
}

const TClassInfo& TSketraPenStyte::StaticClassInfo() {
  using C = TSketraPenStyte;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("PenColor", &C::PenColor, &C::SetPenColor),
      MapProperty("PenBackColor", &C::PenBackColor, &C::SetPenBackColor),
      MapProperty("FontSize", &C::FontSize, &C::SetFontSize),
      MapProperty("PenThickness", &C::PenThickness, &C::SetPenThickness),
  });
  return info;
}
