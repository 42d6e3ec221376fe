#pragma once

#include "persistence/TBaseObject.h"

// Common base of every record sent to or received from the cloud service.
class THttpBaseProtocol : public TBaseObject {
  SKETRA_MAPPED_CLASS(THttpBaseProtocol)
};
