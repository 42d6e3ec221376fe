#include "cloud/records/RecordClasses.h"

#include "cloud/records/TSketraConfigList.h"
#include "cloud/records/TSketraPenStyte.h"
#include "persistence/TClassRegistry.h"

void RegisterRecordClasses() {
  TClassRegistry& r = TClassRegistry::Instance();
  r.RegisterClass<TSketraPenStyte>();
  r.RegisterClass<TSketraConfigItem>();
  r.RegisterClass<TSketraConfigList>();
}

void UnregisterRecordClasses() {
  TClassRegistry& r = TClassRegistry::Instance();
  r.UnregisterClass(TSketraPenStyte::StaticClassName());
  r.UnregisterClass(TSketraConfigItem::StaticClassName());
  r.UnregisterClass(TSketraConfigList::StaticClassName());
}
