#include "cloud/TReqDeleteSketraLayer.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqDeleteSketraLayer::StaticClassInfo() {
  using C = TReqDeleteSketraLayer;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
  });
  return info;
}
