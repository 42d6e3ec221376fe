#include "cloud/TReqDownPaperProject.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TReqDownPaperProject::StaticClassInfo() {
  using C = TReqDownPaperProject;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("ProjectID", &C::ProjectID, &C::SetProjectID),
      MapProperty("OstrelID", &C::OstrelID, &C::SetOstrelID),
  });
  return info;
}
