#include "records/TSketraConfigList.h"

const TClassInfo& TSketraConfigList::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Define<TSketraConfigList, TXdColleObjectList<TSketraConfigItem>>({});
  return info;
}
