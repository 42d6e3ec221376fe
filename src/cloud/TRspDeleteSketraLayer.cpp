#include "cloud/TRspDeleteSketraLayer.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspDeleteSketraLayer::StaticClassInfo() {
  using C = TRspDeleteSketraLayer;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({});
  return info;
}
