#include "cloud/TRspUploadPaperConfigfinished.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspUploadPaperConfigfinished::StaticClassInfo() {
  using C = TRspUploadPaperConfigfinished;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({
      MapProperty("OssUrl", &C::OssUrl, &C::SetOssUrl),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
  });
  return info;
}
