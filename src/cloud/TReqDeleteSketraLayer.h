#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// Deleting a sheet.
class TReqDeleteSketraLayer : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqDeleteSketraLayer)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, TwodID)
};
