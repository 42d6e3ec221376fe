#pragma once

#include <memory>

#include "cloud/THttpRspProtocolBase.h"
#include "records/TSketraConfigItem.h"

// The new sheet's record.
class TRspCreateNewSketra : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspCreateNewSketra)

 public:
  TRspCreateNewSketra() : FConfigFile(std::make_unique<TSketraConfigItem>()) {}
  TSketraConfigItem* ConfigFile() const { return FConfigFile.get(); }
  void SetConfigFile(TSketraConfigItem* AValue) {
    if (AValue != FConfigFile.get()) FConfigFile.reset(AValue);
  }

 private:
  std::unique_ptr<TSketraConfigItem> FConfigFile;
};
