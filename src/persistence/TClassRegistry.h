#pragma once

#include <QHash>
#include <QString>
#include <shared_mutex>

#include "persistence/TClassInfo.h"

// The classes the JSON reader may create or accept, by class name. Workers read JSON too, so lookups
// are safe from any thread.
class TClassRegistry {
 public:
  static TClassRegistry& Instance();

  void RegisterClass(const TClassInfo& info);
  void UnregisterClass(const QString& name);
  const TClassInfo* FindClass(const QString& name) const;
  QStringList ClassNames() const;  // sorted

  template <class C>
  void RegisterClass() {
    RegisterClass(C::StaticClassInfo());
  }

 private:
  mutable std::shared_mutex FLock;
  QHash<QString, const TClassInfo*> FClasses;
};
