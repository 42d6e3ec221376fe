#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"

// Deleting a sheet.
class TRspDeleteSketraLayer : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspDeleteSketraLayer)
};
