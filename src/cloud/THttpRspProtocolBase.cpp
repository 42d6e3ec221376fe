#include "cloud/THttpRspProtocolBase.h"

#include "persistence/MappedProperty.h"

const TClassInfo& THttpRspProtocolBase::StaticClassInfo() {
  using C = THttpRspProtocolBase;
  static const TClassInfo info = TClassInfo::Define<C, THttpBaseProtocol>({
      MapProperty("ErrorID", &C::ErrorID, &C::SetErrorID),
      MapProperty("ErrMsg", &C::ErrMsg, &C::SetErrMsg),
  });
  return info;
}
