#include "cloud/TReqGetSketra.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqGetSketra::StaticClassInfo() {
  using C = TReqGetSketra;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
  });
  return info;
}
