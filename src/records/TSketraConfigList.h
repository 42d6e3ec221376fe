#pragma once

#include "records/TSketraConfigItem.h"
#include "persistence/TXdColleObjectList.h"

// The sheets of a project: {"collearray":[...]}.
class TSketraConfigList : public TXdColleObjectList<TSketraConfigItem> {
  SKETRA_MAPPED_CLASS(TSketraConfigList)
};
