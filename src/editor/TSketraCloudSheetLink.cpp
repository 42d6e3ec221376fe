#include "editor/TSketraCloudSheetLink.h"

#include "cloud/TSketraCloud.h"

qint32 TSketraCloudSheetLink::MyOstrelID() const {
  return FCloud.UserSignInfo().MyOstrelID;
}

bool TSketraCloudSheetLink::UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName,
                                              bool IsNew) {
  return FCloud.UploadPaperConfig(AProjectID, APaperID, AFileName, IsNew);
}
