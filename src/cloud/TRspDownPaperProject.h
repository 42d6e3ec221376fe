#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"
#include "records/TSketraConfigList.h"

// The project: its base file and its sheets.
class TRspDownPaperProject : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspDownPaperProject)
  SKETRA_PROPERTY(QString, FileURL)
  SKETRA_PROPERTY(QString, ProjectName)
  SKETRA_PROPERTY(QString, DownURL)
  SKETRA_PROPERTY(QString, CreatorName)
  SKETRA_PROPERTY(qint32, CreatorOstrelID)
  SKETRA_PROPERTY(qint32, UploadTime)
  SKETRA_PROPERTY(qint32, UpdateTime)
  SKETRA_PROPERTY(qint32, ProjectID)
  SKETRA_PROPERTY(QString, md5)
  SKETRA_PROPERTY(QString, GroupName)
  SKETRA_PROPERTY(qint32, GroupID)
  SKETRA_PROPERTY(qint32, GroupManagerOstrelID)
  SKETRA_PROPERTY(QString, FileType)

 public:
  TRspDownPaperProject() : FPaperList(std::make_unique<TSketraConfigList>()) {}
  TSketraConfigList* PaperList() const { return FPaperList.get(); }
  void SetPaperList(TSketraConfigList* AValue) {
    if (AValue != FPaperList.get()) FPaperList.reset(AValue);
  }

 private:
  std::unique_ptr<TSketraConfigList> FPaperList;
};
