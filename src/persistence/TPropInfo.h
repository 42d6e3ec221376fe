#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TBaseObject;

// Kinds of mapped properties. Anything else a class holds is simply not in its table.
enum class TPropKind {
  Int32,  // any integer of 32 bits or fewer, signed or not: the entry's range says which
  Int64,
  Boolean,
  Enumeration,
  Float,
  String,
  Object,      // a mapped object the holder owns, written as a string holding its JSON text
  ColleArray,  // the items of a mapped list, through GetColleArrayJson / SetColleArrayJson
  Int32Array,
  Int64Array,
  ByteArray,
  DoubleArray,
  StringArray,
  ObjectArray,
};

// One entry of a class's property table: a name, a kind and type-erased accessors. Only the
// accessors of the entry's kind are set.
struct TPropInfo {
  QString Name;
  QString Key;  // Name with A to Z lowered: the JSON key
  TPropKind Kind = TPropKind::Int32;
  QString TypeName;   // enumeration type, declared class of an object, element class of an object array
  int EnumCount = 0;  // number of members of an enumeration
  bool IsSingle = false;
  // The values an Int32 entry's field holds; a value read from outside them is refused.
  qint64 MinValue = -2147483648LL;
  qint64 MaxValue = 2147483647LL;

  // Int32, Int64, Boolean and Enumeration travel as 64-bit ordinals.
  std::function<qint64(const TBaseObject&)> GetOrdinal;
  std::function<void(TBaseObject&, qint64)> SetOrdinal;
  std::function<double(const TBaseObject&)> GetFloat;
  std::function<void(TBaseObject&, double)> SetFloat;
  std::function<QString(const TBaseObject&)> GetString;
  std::function<void(TBaseObject&, const QString&)> SetString;
  // AdoptObject hands the holder an object it will own; passing the object it already holds changes
  // nothing, passing nullptr frees what it holds.
  std::function<TBaseObject*(const TBaseObject&)> GetObject;
  std::function<void(TBaseObject&, TBaseObject*)> AdoptObject;
  std::function<QList<qint64>(const TBaseObject&)> GetIntArray;
  std::function<void(TBaseObject&, const QList<qint64>&)> SetIntArray;
  std::function<QList<double>(const TBaseObject&)> GetDoubleArray;
  std::function<void(TBaseObject&, const QList<double>&)> SetDoubleArray;
  std::function<QStringList(const TBaseObject&)> GetStringArray;
  std::function<void(TBaseObject&, const QStringList&)> SetStringArray;
  std::function<std::vector<const TBaseObject*>(const TBaseObject&)> GetObjectArray;
  std::function<void(TBaseObject&, std::vector<std::unique_ptr<TBaseObject>>)> SetObjectArray;
};

// The JSON key of a property name: only the ASCII capitals are lowered.
QString PropertyKey(const QString& name);
