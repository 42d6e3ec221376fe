#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// The project download.
class TReqDownPaperProject : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqDownPaperProject)
  SKETRA_PROPERTY(qint32, ProjectID)
  SKETRA_PROPERTY(qint32, OstrelID)
};
