#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"

// One sheet.
class TRspGetSketra : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspGetSketra)
  SKETRA_PROPERTY(qint32, PaperID)
  SKETRA_PROPERTY(QString, CreatorName)
  SKETRA_PROPERTY(qint32, CreatorID)
  SKETRA_PROPERTY(qint32, CreatorOstrelID)
  SKETRA_PROPERTY(qint32, UploadTime)
  SKETRA_PROPERTY(qint32, UpdateTime)
  SKETRA_PROPERTY(QString, PaperName)
  SKETRA_PROPERTY(qint32, State)
  SKETRA_PROPERTY(QString, DownURL)
  SKETRA_PROPERTY(QString, Color)
};
