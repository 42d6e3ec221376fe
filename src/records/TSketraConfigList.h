#pragma once

#include "persistence/TXdColleObjectList.h"
#include "records/TSketraConfigItem.h"

// The sheets of a project: {"collearray":[...]}.
class TSketraConfigList : public TXdColleObjectList<TSketraConfigItem> {
  SKETRA_MAPPED_CLASS(TSketraConfigList)
};
