#include "TestRecords.h"

#include "persistence/TClassRegistry.h"

const TClassInfo& TTestPoint::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TTestPoint, TBaseObject>({
      MapProperty("X", &TTestPoint::X, &TTestPoint::SetX),
      MapProperty("Y", &TTestPoint::Y, &TTestPoint::SetY),
  });
  return info;
}

const TClassInfo& TTestPointList::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TTestPointList, TXdColleObjectList<TTestPoint>>({});
  return info;
}

const TClassInfo& TTestRecord::StaticClassInfo() {
  using C = TTestRecord;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("Count", &C::Count, &C::SetCount),
      MapProperty("Big", &C::Big, &C::SetBig),
      MapProperty("Flag", &C::Flag, &C::SetFlag),
      MapProperty("Colour", &C::Colour, &C::SetColour),
      MapProperty("Ratio", &C::Ratio, &C::SetRatio),
      MapProperty("Scale", &C::Scale, &C::SetScale),
      MapProperty("Name", &C::Name, &C::SetName),
      MapProperty("Point", &C::Point, &C::SetPoint),
      MapProperty("Path", &C::Path, &C::SetPath),
      MapProperty("Ints", &C::Ints, &C::SetInts),
      MapProperty("Longs", &C::Longs, &C::SetLongs),
      MapProperty("Bytes", &C::Bytes, &C::SetBytes),
      MapProperty("Doubles", &C::Doubles, &C::SetDoubles),
      MapProperty("Names", &C::Names, &C::SetNames),
      MapField("Points", &C::Points),
  });
  return info;
}

const TClassInfo& TTestDerived::StaticClassInfo() {
  using C = TTestDerived;
  static const TClassInfo info = TClassInfo::Define<C, TTestRecord>({
      MapProperty("NAME", &C::ShoutedName, &C::SetShoutedName),
      MapProperty("Extra", &C::Extra, &C::SetExtra),
  });
  return info;
}

const TClassInfo& TTestOther::StaticClassInfo() {
  using C = TTestOther;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("Label", &C::Label, &C::SetLabel),
      MapProperty("Count", &C::Count, &C::SetCount),
      MapProperty("Name", &C::Name, &C::SetName),
  });
  return info;
}

const TClassInfo& TTestNarrow::StaticClassInfo() {
  using C = TTestNarrow;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("U32", &C::U32, &C::SetU32),
      MapProperty("S32", &C::S32, &C::SetS32),
      MapProperty("U16", &C::U16, &C::SetU16),
      MapProperty("S16", &C::S16, &C::SetS16),
      MapProperty("U8", &C::U8, &C::SetU8),
      MapProperty("S8", &C::S8, &C::SetS8),
  });
  return info;
}

const TClassInfo& TTestUnregistered::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TTestUnregistered, TBaseObject>({
      MapProperty("Value", &TTestUnregistered::Value, &TTestUnregistered::SetValue),
  });
  return info;
}

const TClassInfo& TTestHolder::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TTestHolder, TBaseObject>({
      MapField("Inner", &TTestHolder::Inner),
  });
  return info;
}

void RegisterTestRecords() {
  TClassRegistry& r = TClassRegistry::Instance();
  r.RegisterClass<TTestPoint>();
  r.RegisterClass<TTestPointList>();
  r.RegisterClass<TTestRecord>();
  r.RegisterClass<TTestDerived>();
  r.RegisterClass<TTestOther>();
  r.RegisterClass<TTestHolder>();
  r.RegisterClass<TTestNarrow>();
}
