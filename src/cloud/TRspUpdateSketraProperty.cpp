#include "cloud/TRspUpdateSketraProperty.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspUpdateSketraProperty::StaticClassInfo() {
  using C = TRspUpdateSketraProperty;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({});
  return info;
}
