#include "cloud/TReqCreateNewSketra.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqCreateNewSketra::StaticClassInfo() {
  using C = TReqCreateNewSketra;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
      MapProperty("ProjectID", &C::ProjectID, &C::SetProjectID),
      MapProperty("Color", &C::Color, &C::SetColor),
      MapProperty("PaperName", &C::PaperName, &C::SetPaperName),
  });
  return info;
}
