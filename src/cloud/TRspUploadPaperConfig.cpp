#include "cloud/TRspUploadPaperConfig.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspUploadPaperConfig::StaticClassInfo() {
  using C = TRspUploadPaperConfig;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({
      MapProperty("OssUrl", &C::OssUrl, &C::SetOssUrl),
  });
  return info;
}
