#pragma once

#include "persistence/TBaseObject.h"

// A mapped list of records. Its one property, ColleArray, gives the items the JSON key "collearray";
// the items themselves live in the concrete subclass.
class TBaseColleList : public TBaseObject {
  SKETRA_MAPPED_CLASS(TBaseColleList)

  virtual int GetCount() const { return 0; }
  int Count() const { return GetCount(); }
  virtual void Clear() = 0;
};
