#include "cloud/TRspCreateNewSketra.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspCreateNewSketra::StaticClassInfo() {
  using C = TRspCreateNewSketra;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({
      MapProperty("ConfigFile", &C::ConfigFile, &C::SetConfigFile),
  });
  return info;
}
