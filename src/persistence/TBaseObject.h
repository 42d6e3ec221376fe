#pragma once

#include <QString>

#include "persistence/TClassInfo.h"
#include "platform/json/TJsonValue.h"

// Base of every record that maps itself to and from JSON through its property table. No class writes
// its own JSON; the mapper walks the table. A mapped object owns the objects its object properties
// hold.
class TBaseObject {
 public:
  static QString StaticClassName() { return QStringLiteral("TBaseObject"); }
  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  QString ClassName() const { return ClassInfo().Name; }

  TBaseObject() = default;
  virtual ~TBaseObject() = default;
  TBaseObject(const TBaseObject&) = delete;
  TBaseObject& operator=(const TBaseObject&) = delete;

  // Frees every object that an object property holds and leaves the property empty.
  virtual void FreeObjectProperties();
  // The JSON array of a mapped list's items; a plain record has none (Null).
  virtual TJsonValue GetColleArrayJson() const;
  virtual QString GetJsonString() const;
  // Fills a mapped list from SuperArray (nullptr when the key was missing or not an array).
  virtual bool SetColleArrayJson(const TJsonValue* SuperArray);

  QString JsonString() const { return GetJsonString(); }

  bool AssignFromJson(const QString& AJsonString);
  // Copies through JSON: every property of this table whose key the source wrote is taken, every
  // other one gets its missing-key value. Source and destination may be of different classes.
  bool CopyFrom(const TBaseObject* ASrcObj);
  bool SaveToFile(const QString& AFileName) const;
  bool LoadFormFile(const QString& AFileName);
};
