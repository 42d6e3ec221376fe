#pragma once

#include "cloud/THttpBaseProtocol.h"

enum THttpMethod { HM_Get, HM_Post };

// A request: its property table is the list of parameters, "sign" (the sign-in token) first.
class THttpReqProtocolBase : public THttpBaseProtocol {
  SKETRA_MAPPED_CLASS(THttpReqProtocolBase)
  SKETRA_PROPERTY(QString, Sign)

  // Not mapped: how the request travels.
  SKETRA_PROPERTY(THttpMethod, HttpType)
  SKETRA_PROPERTY(bool, IsURLEncode)

 public:
  THttpReqProtocolBase() { FIsURLEncode = true; }

  // The parameter text: one key=value entry per property of a plain kind, in table order; joined by
  // "&" for GET, one line each (ending in CR LF) for POST.
  virtual QString GetPackageString() const;
  QString PackageString() const { return GetPackageString(); }
};
