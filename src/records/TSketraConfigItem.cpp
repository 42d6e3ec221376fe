#include "records/TSketraConfigItem.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TSketraConfigItem::StaticClassInfo() {
  using C = TSketraConfigItem;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("PaperID", &C::PaperID, &C::SetPaperID),
      MapProperty("PaperName", &C::PaperName, &C::SetPaperName),
      MapProperty("CreatorName", &C::CreatorName, &C::SetCreatorName),
      MapProperty("CreatorOstrelID", &C::CreatorOstrelID, &C::SetCreatorOstrelID),
      MapProperty("UploadTime", &C::UploadTime, &C::SetUploadTime),
      MapProperty("UpdateTime", &C::UpdateTime, &C::SetUpdateTime),
      MapProperty("DownURL", &C::DownURL, &C::SetDownURL),
      MapProperty("Color", &C::Color, &C::SetColor),
      MapProperty("ColorStatus", &C::ColorStatus, &C::SetColorStatus),
  });
  return info;
}
