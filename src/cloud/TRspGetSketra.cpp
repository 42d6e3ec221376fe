#include "cloud/TRspGetSketra.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspGetSketra::StaticClassInfo() {
  using C = TRspGetSketra;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({
      MapProperty("PaperID", &C::PaperID, &C::SetPaperID),
      MapProperty("CreatorName", &C::CreatorName, &C::SetCreatorName),
      MapProperty("CreatorID", &C::CreatorID, &C::SetCreatorID),
      MapProperty("CreatorOstrelID", &C::CreatorOstrelID, &C::SetCreatorOstrelID),
      MapProperty("UploadTime", &C::UploadTime, &C::SetUploadTime),
      MapProperty("UpdateTime", &C::UpdateTime, &C::SetUpdateTime),
      MapProperty("PaperName", &C::PaperName, &C::SetPaperName),
      MapProperty("State", &C::State, &C::SetState),
      MapProperty("DownURL", &C::DownURL, &C::SetDownURL),
      MapProperty("Color", &C::Color, &C::SetColor),
  });
  return info;
}
