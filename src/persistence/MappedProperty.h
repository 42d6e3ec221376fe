#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "persistence/TBaseObject.h"
#include "persistence/TPropInfo.h"

// Builds property-table entries from fields or from getter/setter pairs. The kind follows from the
// C++ type: qint32 (or a narrower or unsigned integer up to 32 bits, which keeps its own range), qint64,
// bool, an enumeration with TEnumTraits, float or double, QString, a std::unique_ptr (or, through accessors,
// a raw pointer) to a mapped class, QList<qint32>, QList<qint64>, QList<quint8>, QList<double>, QStringList,
// std::vector<std::unique_ptr<T>>.

// Specialise for each mapped enumeration (SKETRA_ENUM_TRAITS below).
template <class E>
struct TEnumTraits;

#define SKETRA_ENUM_TRAITS(E, Count_)       \
  template <>                               \
  struct TEnumTraits<E> {                   \
    static constexpr const char* Name = #E; \
    static constexpr int Count = Count_;    \
  };

namespace sketra::mapping {

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
  using Element = T;
};

template <class T>
struct IsObjectVector : std::false_type {};
template <class T>
struct IsObjectVector<std::vector<std::unique_ptr<T>>> : std::true_type {
  using Element = T;
};

template <class T>
constexpr bool IsMappedPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<TBaseObject, std::remove_pointer_t<T>>;

template <class C>
C& Self(TBaseObject& o) {
  return static_cast<C&>(o);
}
template <class C>
const C& Self(const TBaseObject& o) {
  return static_cast<const C&>(o);
}

template <class T>
T* CastHeld(TBaseObject* p) {
  if (p == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(p);
  if (typed == nullptr) {
    delete p;  // it was handed over to be owned; refusing it must not leak it
    throw std::invalid_argument("object of the wrong class for the property");
  }
  return typed;
}

template <class Int>
QList<Int> NarrowInts(const QList<qint64>& in) {
  QList<Int> out;
  out.reserve(in.size());
  for (qint64 v : in) {
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
      throw std::out_of_range("array element out of range");
    }
    out.append(static_cast<Int>(v));
  }
  return out;
}

template <class Int>
QList<qint64> WidenInts(const QList<Int>& in) {
  QList<qint64> out;
  out.reserve(in.size());
  for (Int v : in) out.append(v);
  return out;
}

// The common builder: Get(const C&) returns V, Set(C&, V) stores it.
template <class C, class V, class Get, class Set>
TPropInfo MakeProp(const QString& name, Get get, Set set) {
  TPropInfo p;
  p.Name = name;
  p.Key = PropertyKey(name);
  if constexpr (std::is_same_v<V, bool>) {
    p.Kind = TPropKind::Boolean;
    p.GetOrdinal = [get](const TBaseObject& o) -> qint64 { return get(Self<C>(o)) ? 1 : 0; };
    p.SetOrdinal = [set](TBaseObject& o, qint64 v) { set(Self<C>(o), v != 0); };
  } else if constexpr (std::is_enum_v<V>) {
    p.Kind = TPropKind::Enumeration;
    p.TypeName = QString::fromLatin1(TEnumTraits<V>::Name);
    p.EnumCount = TEnumTraits<V>::Count;
    p.GetOrdinal = [get](const TBaseObject& o) -> qint64 { return static_cast<qint64>(get(Self<C>(o))); };
    p.SetOrdinal = [set](TBaseObject& o, qint64 v) { set(Self<C>(o), static_cast<V>(v)); };
  } else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4) {
    // The reader checks a value against the field's own range before it gets here, so the cast
    // never wraps.
    p.Kind = TPropKind::Int32;
    p.MinValue = std::numeric_limits<V>::min();
    p.MaxValue = std::numeric_limits<V>::max();
    p.GetOrdinal = [get](const TBaseObject& o) -> qint64 { return static_cast<qint64>(get(Self<C>(o))); };
    p.SetOrdinal = [set](TBaseObject& o, qint64 v) { set(Self<C>(o), static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, qint64>) {
    p.Kind = TPropKind::Int64;
    p.GetOrdinal = [get](const TBaseObject& o) -> qint64 { return get(Self<C>(o)); };
    p.SetOrdinal = [set](TBaseObject& o, qint64 v) { set(Self<C>(o), v); };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.Kind = TPropKind::Float;
    p.IsSingle = std::is_same_v<V, float>;
    p.GetFloat = [get](const TBaseObject& o) -> double { return static_cast<double>(get(Self<C>(o))); };
    p.SetFloat = [set](TBaseObject& o, double v) { set(Self<C>(o), static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, QString>) {
    p.Kind = TPropKind::String;
    p.GetString = [get](const TBaseObject& o) -> QString { return get(Self<C>(o)); };
    p.SetString = [set](TBaseObject& o, const QString& v) { set(Self<C>(o), v); };
  } else if constexpr (IsMappedPointer<V>) {
    using T = std::remove_pointer_t<V>;
    p.Kind = TPropKind::Object;
    p.TypeName = T::StaticClassName();
    p.GetObject = [get](const TBaseObject& o) -> TBaseObject* { return get(Self<C>(o)); };
    p.AdoptObject = [set](TBaseObject& o, TBaseObject* v) { set(Self<C>(o), CastHeld<T>(v)); };
  } else if constexpr (std::is_same_v<V, QList<qint32>> || std::is_same_v<V, QList<qint64>> ||
                       std::is_same_v<V, QList<quint8>>) {
    using Int = typename V::value_type;
    p.Kind = std::is_same_v<Int, qint32>   ? TPropKind::Int32Array
             : std::is_same_v<Int, qint64> ? TPropKind::Int64Array
                                           : TPropKind::ByteArray;
    p.GetIntArray = [get](const TBaseObject& o) { return WidenInts<Int>(get(Self<C>(o))); };
    p.SetIntArray = [set](TBaseObject& o, const QList<qint64>& v) { set(Self<C>(o), NarrowInts<Int>(v)); };
  } else if constexpr (std::is_same_v<V, QList<double>>) {
    p.Kind = TPropKind::DoubleArray;
    p.GetDoubleArray = [get](const TBaseObject& o) { return QList<double>(get(Self<C>(o))); };
    p.SetDoubleArray = [set](TBaseObject& o, const QList<double>& v) { set(Self<C>(o), v); };
  } else if constexpr (std::is_same_v<V, QStringList>) {
    p.Kind = TPropKind::StringArray;
    p.GetStringArray = [get](const TBaseObject& o) { return QStringList(get(Self<C>(o))); };
    p.SetStringArray = [set](TBaseObject& o, const QStringList& v) { set(Self<C>(o), v); };
  } else {
    static_assert(sizeof(V) == 0, "this type cannot be a mapped property");
  }
  return p;
}

}  // namespace sketra::mapping

// A property read and written straight from a field.
template <class C, class M>
TPropInfo MapField(const QString& name, M C::*field) {
  using namespace sketra::mapping;
  if constexpr (IsUniquePtr<M>::value) {
    using T = typename IsUniquePtr<M>::Element;
    return MakeProp<C, T*>(
        name, [field](const C& o) -> T* { return (o.*field).get(); },
        [field](C& o, T* v) {
          if (v != (o.*field).get()) (o.*field).reset(v);
        });
  } else if constexpr (IsObjectVector<M>::value) {
    using T = typename IsObjectVector<M>::Element;
    TPropInfo p;
    p.Name = name;
    p.Key = PropertyKey(name);
    p.Kind = TPropKind::ObjectArray;
    p.TypeName = T::StaticClassName();
    p.GetObjectArray = [field](const TBaseObject& o) {
      std::vector<const TBaseObject*> out;
      for (const auto& e : Self<C>(o).*field) out.push_back(e.get());
      return out;
    };
    p.SetObjectArray = [field](TBaseObject& o, std::vector<std::unique_ptr<TBaseObject>> v) {
      M typed;
      typed.reserve(v.size());
      for (auto& e : v) typed.emplace_back(CastHeld<T>(e.release()));
      Self<C>(o).*field = std::move(typed);
    };
    return p;
  } else {
    return MakeProp<C, M>(
        name, [field](const C& o) -> M { return o.*field; }, [field](C& o, M v) { o.*field = std::move(v); });
  }
}

// A property read through a getter and written through a setter, so a setter's rules (such as
// ignoring some values) hold for the reader too.
template <class C, class R, class A>
TPropInfo MapProperty(const QString& name, R (C::*getter)() const, void (C::*setter)(A)) {
  using V = std::decay_t<R>;
  return sketra::mapping::MakeProp<C, V>(
      name, [getter](const C& o) -> V { return (o.*getter)(); },
      [setter](C& o, V v) { (o.*setter)(std::move(v)); });
}
