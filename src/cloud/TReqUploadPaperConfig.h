#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// The first upload step: asks where to put the archive.
class TReqUploadPaperConfig : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqUploadPaperConfig)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, ProjectID)
  SKETRA_PROPERTY(QString, FileName)
  SKETRA_PROPERTY(qint32, TwodID)
  SKETRA_PROPERTY(QString, md5)
};
