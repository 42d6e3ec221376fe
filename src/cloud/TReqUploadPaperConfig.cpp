#include "cloud/TReqUploadPaperConfig.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqUploadPaperConfig::StaticClassInfo() {
  using C = TReqUploadPaperConfig;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("ProjectID", &C::ProjectID, &C::SetProjectID),
      MapProperty("FileName", &C::FileName, &C::SetFileName),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
      MapProperty("md5", &C::md5, &C::Setmd5),
  });
  return info;
}
