#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "persistence/TPropInfo.h"

class TBaseObject;

// What the mapping knows of a class: its name, its base, how to make one, and its property table
// (the base's entries first, then the class's own; an own entry that repeats a base name takes the
// base entry's place).
class TClassInfo {
 public:
  QString Name;
  const TClassInfo* Parent = nullptr;
  std::function<std::unique_ptr<TBaseObject>()> Create;  // empty for classes that cannot be made alone
  std::vector<TPropInfo> Properties;
  std::vector<int> WriteOrder;  // indexes into Properties, ascending by key as the writer emits them

  bool InheritsFrom(const TClassInfo& other) const;

  template <class C, class Base>
  static TClassInfo Define(std::vector<TPropInfo> own) {
    TClassInfo info;
    info.Name = C::StaticClassName();
    if constexpr (!std::is_same_v<C, Base>) info.Parent = &Base::StaticClassInfo();
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
      info.Create = [] { return std::unique_ptr<TBaseObject>(new C()); };
    }
    info.SetProperties(info.Parent, std::move(own));
    return info;
  }

 private:
  void SetProperties(const TClassInfo* parent, std::vector<TPropInfo> own);
};

// Declares the class-identity members of a mapped class. Put it first in the class body; the class's
// .cpp defines StaticClassInfo() with TClassInfo::Define.
#define SKETRA_MAPPED_CLASS(ClassName)           \
 public:                                         \
  static QString StaticClassName() {             \
    return QStringLiteral(#ClassName);           \
  }                                              \
  static const TClassInfo& StaticClassInfo();    \
  const TClassInfo& ClassInfo() const override { \
    return StaticClassInfo();                    \
  }

// A property backed by the field F<Name>, with the getter Name() and the setter Set<Name>(). New
// records start with the type's zero value.
#define SKETRA_PROPERTY(Type, Name)    \
 private:                              \
  Type F##Name{};                      \
                                       \
 public:                               \
  const Type& Name() const {           \
    return F##Name;                    \
  }                                    \
  void Set##Name(const Type& AValue) { \
    F##Name = AValue;                  \
  }
