#include "persistence/TBaseColleList.h"

const TClassInfo& TBaseColleList::StaticClassInfo() {
  static const TClassInfo info = [] {
    TPropInfo colle;
    colle.Name = QStringLiteral("ColleArray");
    colle.Key = PropertyKey(colle.Name);
    colle.Kind = TPropKind::ColleArray;
    return TClassInfo::Define<TBaseColleList, TBaseObject>({colle});
  }();
  return info;
}
