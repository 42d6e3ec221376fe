#pragma once

#include "persistence/TBaseObject.h"
#include "records/SketraEnums.h"

// One sheet as the cloud service knows it.
class TSketraConfigItem : public TBaseObject {
  SKETRA_MAPPED_CLASS(TSketraConfigItem)

  SKETRA_PROPERTY(qint32, PaperID)  // 0 while the sheet exists only locally
  SKETRA_PROPERTY(QString, PaperName)
  SKETRA_PROPERTY(QString, CreatorName)
  SKETRA_PROPERTY(qint32, CreatorOstrelID)
  SKETRA_PROPERTY(qint32, UploadTime)  // Unix seconds of the first upload; 0 before it
  SKETRA_PROPERTY(qint32, UpdateTime)  // Unix seconds of the last change
  SKETRA_PROPERTY(QString, DownURL)
  SKETRA_PROPERTY(QString, Color)  // decimal text of a 32-bit ARGB value
  SKETRA_PROPERTY(T2DColorStatus, ColorStatus)

  // Not mapped: set while the sheet was just created on the service and its first archive is still
  // to be uploaded; travels with that upload.
  SKETRA_PROPERTY(bool, IsNew)
};
