#pragma once

#include <memory>
#include <vector>

#include "persistence/MappedProperty.h"
#include "persistence/TBaseObject.h"
#include "persistence/TXdColleObjectList.h"

// Small records that together use every kind of mapped property.

enum TTestColour { TC_Red, TC_Green, TC_Blue };
SKETRA_ENUM_TRAITS(TTestColour, 3)

class TTestPoint : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestPoint)
  SKETRA_PROPERTY(double, X)
  SKETRA_PROPERTY(double, Y)

 public:
  TTestPoint() = default;
  TTestPoint(double x, double y) {
    SetX(x);
    SetY(y);
  }
};

class TTestPointList : public TXdColleObjectList<TTestPoint> {
  SKETRA_MAPPED_CLASS(TTestPointList)
};

class TTestRecord : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestRecord)
  SKETRA_PROPERTY(qint32, Count)
  SKETRA_PROPERTY(qint64, Big)
  SKETRA_PROPERTY(bool, Flag)
  SKETRA_PROPERTY(TTestColour, Colour)
  SKETRA_PROPERTY(float, Ratio)
  SKETRA_PROPERTY(double, Scale)
  SKETRA_PROPERTY(QString, Name)
  SKETRA_PROPERTY(QList<qint32>, Ints)
  SKETRA_PROPERTY(QList<qint64>, Longs)
  SKETRA_PROPERTY(QList<quint8>, Bytes)
  SKETRA_PROPERTY(QList<double>, Doubles)
  SKETRA_PROPERTY(QStringList, Names)
  SKETRA_PROPERTY(int, Unmapped)

 public:
  TTestPoint* Point() const { return FPoint.get(); }
  void SetPoint(TTestPoint* AValue) {
    if (AValue != FPoint.get()) FPoint.reset(AValue);
  }
  TTestPointList* Path() const { return FPath.get(); }
  void SetPath(TTestPointList* AValue) {
    if (AValue != FPath.get()) FPath.reset(AValue);
  }
  std::vector<std::unique_ptr<TTestPoint>> Points;

 private:
  std::unique_ptr<TTestPoint> FPoint;
  std::unique_ptr<TTestPointList> FPath;
};

// Replaces the base's "Name" with a setter that keeps names upper-case, and adds a property.
class TTestDerived : public TTestRecord {
  SKETRA_MAPPED_CLASS(TTestDerived)
  SKETRA_PROPERTY(QString, Extra)

 public:
  QString ShoutedName() const { return Name(); }
  void SetShoutedName(const QString& AValue) { SetName(AValue.toUpper()); }
};

// Shares "Count" and "Name" with TTestRecord; "Label" only here.
class TTestOther : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestOther)
  SKETRA_PROPERTY(qint32, Count)
  SKETRA_PROPERTY(QString, Name)
  SKETRA_PROPERTY(QString, Label)
};

// One field of each integer kind narrower than 64 bits, signed and unsigned.
class TTestNarrow : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestNarrow)
  SKETRA_PROPERTY(quint32, U32)
  SKETRA_PROPERTY(qint32, S32)
  SKETRA_PROPERTY(quint16, U16)
  SKETRA_PROPERTY(qint16, S16)
  SKETRA_PROPERTY(quint8, U8)
  SKETRA_PROPERTY(qint8, S8)
};

// An object property whose declared class is never registered.
class TTestUnregistered : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestUnregistered)
  SKETRA_PROPERTY(qint32, Value)
};
class TTestHolder : public TBaseObject {
  SKETRA_MAPPED_CLASS(TTestHolder)

 public:
  std::unique_ptr<TTestUnregistered> Inner;
};

void RegisterTestRecords();
