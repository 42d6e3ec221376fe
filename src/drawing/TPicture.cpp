#include "drawing/TPicture.h"

const TClassInfo& TPicture::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TPicture, TBaseObject>({});
  return info;
}
