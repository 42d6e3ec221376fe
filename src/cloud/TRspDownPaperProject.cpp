#include "cloud/TRspDownPaperProject.h"

#include "persistence/MappedProperty.h"

const TClassInfo& TRspDownPaperProject::StaticClassInfo() {
  using C = TRspDownPaperProject;
  static const TClassInfo info = TClassInfo::Define<C, THttpRspProtocolBase>({
      MapProperty("FileURL", &C::FileURL, &C::SetFileURL),
      MapProperty("ProjectName", &C::ProjectName, &C::SetProjectName),
      MapProperty("DownURL", &C::DownURL, &C::SetDownURL),
      MapProperty("CreatorName", &C::CreatorName, &C::SetCreatorName),
      MapProperty("CreatorOstrelID", &C::CreatorOstrelID, &C::SetCreatorOstrelID),
      MapProperty("UploadTime", &C::UploadTime, &C::SetUploadTime),
      MapProperty("UpdateTime", &C::UpdateTime, &C::SetUpdateTime),
      MapProperty("ProjectID", &C::ProjectID, &C::SetProjectID),
      MapProperty("md5", &C::md5, &C::Setmd5),
      MapProperty("GroupName", &C::GroupName, &C::SetGroupName),
      MapProperty("GroupID", &C::GroupID, &C::SetGroupID),
      MapProperty("PaperList", &C::PaperList, &C::SetPaperList),
      MapProperty("GroupManagerOstrelID", &C::GroupManagerOstrelID, &C::SetGroupManagerOstrelID),
      MapProperty("FileType", &C::FileType, &C::SetFileType),
  });
  return info;
}
