#include "cloud/TReqUpdateSketraProperty.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqUpdateSketraProperty::StaticClassInfo() {
  using C = TReqUpdateSketraProperty;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
      MapProperty("PaperName", &C::PaperName, &C::SetPaperName),
      MapProperty("Color", &C::Color, &C::SetColor),
  });
  return info;
}
