#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"

// The stored archive.
class TRspUploadPaperConfigfinished : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspUploadPaperConfigfinished)
  SKETRA_PROPERTY(QString, OssUrl)
  SKETRA_PROPERTY(qint32, TwodID)
};
