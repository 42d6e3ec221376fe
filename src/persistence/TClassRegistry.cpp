#include "persistence/TClassRegistry.h"

#include <QStringList>
#include <mutex>

TClassRegistry& TClassRegistry::Instance() {
  static TClassRegistry registry;
  return registry;
}

void TClassRegistry::RegisterClass(const TClassInfo& info) {
  std::unique_lock lock(FLock);
  FClasses.insert(info.Name, &info);
}

void TClassRegistry::UnregisterClass(const QString& name) {
  std::unique_lock lock(FLock);
  FClasses.remove(name);
}

const TClassInfo* TClassRegistry::FindClass(const QString& name) const {
  std::shared_lock lock(FLock);
  return FClasses.value(name, nullptr);
}

QStringList TClassRegistry::ClassNames() const {
  std::shared_lock lock(FLock);
  QStringList names = FClasses.keys();
  names.sort();
  return names;
}
