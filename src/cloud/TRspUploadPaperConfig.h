#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"

// Where to PUT the archive.
class TRspUploadPaperConfig : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspUploadPaperConfig)
  SKETRA_PROPERTY(QString, OssUrl)
};
