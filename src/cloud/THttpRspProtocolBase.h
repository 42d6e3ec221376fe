#pragma once

#include "cloud/THttpBaseProtocol.h"

// A response: successful exactly when ErrorID is 0 after reading the body.
class THttpRspProtocolBase : public THttpBaseProtocol {
  SKETRA_MAPPED_CLASS(THttpRspProtocolBase)
  SKETRA_PROPERTY(qint32, ErrorID)
  SKETRA_PROPERTY(QString, ErrMsg)

 public:
  THttpRspProtocolBase() { FErrorID = -1; }
};
