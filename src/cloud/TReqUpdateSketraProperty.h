#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// Renaming or recolouring a sheet; sent as a form, values as they are.
class TReqUpdateSketraProperty : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqUpdateSketraProperty)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, TwodID)
  SKETRA_PROPERTY(QString, PaperName)
  SKETRA_PROPERTY(QString, Color)

 public:
  TReqUpdateSketraProperty() {
    SetHttpType(HM_Post);
    SetIsURLEncode(false);
  }
};
