#include "records/RecordClasses.h"

#include "persistence/TClassRegistry.h"
#include "records/TSketraConfigList.h"
#include "records/TSketraPenStyte.h"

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
