#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// The last upload step: the archive is in place.
class TReqUploadPaperConfigfinished : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqUploadPaperConfigfinished)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, TwodID)
  SKETRA_PROPERTY(bool, IsNew)
};
