#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"

// Renaming or recolouring a sheet.
class TRspUpdateSketraProperty : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspUpdateSketraProperty)
};
