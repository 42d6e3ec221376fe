#include "cloud/TReqUploadPaperConfigfinished.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqUploadPaperConfigfinished::StaticClassInfo() {
  using C = TReqUploadPaperConfigfinished;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("TwodID", &C::TwodID, &C::SetTwodID),
      MapProperty("IsNew", &C::IsNew, &C::SetIsNew),
  });
  return info;
}
