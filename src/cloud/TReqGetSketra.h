#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// The sheet download.
class TReqGetSketra : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqGetSketra)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, TwodID)
};
