#include "cloud/THttpBaseProtocol.h"

const TClassInfo& THttpBaseProtocol::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<THttpBaseProtocol, TBaseObject>({});
  return info;
}
