#pragma once

#include <memory>

#include "cloud/THttpReqProtocolBase.h"

// Creating a sheet.
class TReqCreateNewSketra : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqCreateNewSketra)
  SKETRA_PROPERTY(qint32, OstrelID)
  SKETRA_PROPERTY(qint32, ProjectID)
  SKETRA_PROPERTY(QString, Color)
  SKETRA_PROPERTY(QString, PaperName)
};
