#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "persistence/ObjectMapper.h"
#include "persistence/TBaseColleList.h"

// A mapped list that owns its items of the registered class T: removing, clearing or destroying the
// list frees them. JSON form {"collearray":[...]}.
template <class T>
class TXdColleObjectList : public TBaseColleList {
 public:
  static QString StaticClassName() {
    return QStringLiteral("TXdColleObjectList<") + T::StaticClassName() + QLatin1Char('>');
  }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Define<TXdColleObjectList<T>, TBaseColleList>({});
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TJsonValue GetColleArrayJson() const override {
    TJsonArray items;
    items.reserve(FList.size());
    for (const auto& item : FList) items.push_back(ObjectToJsonValue(item.get()));
    return TJsonValue::Array(std::move(items));
  }

  bool SetColleArrayJson(const TJsonValue* SuperArray) override {
    Clear();
    if (SuperArray == nullptr || !SuperArray->IsArray()) return false;
    for (const TJsonValue& element : SuperArray->AsArray()) {
      if (!element.IsObject()) continue;
      std::unique_ptr<TBaseObject> obj;
      if (!ReadJsonValueToObject(T::StaticClassName(), element, obj).Ok()) continue;
      if (T* typed = dynamic_cast<T*>(obj.get())) {
        obj.release();
        FList.emplace_back(typed);
      }
    }
    return true;
  }

  int GetCount() const override { return static_cast<int>(FList.size()); }
  void Clear() override { FList.clear(); }

  // Appends Value; the list takes ownership. Returns the new index.
  int Add(std::unique_ptr<T> Value) {
    FList.push_back(std::move(Value));
    return static_cast<int>(FList.size()) - 1;
  }
  int Add(T* Value) { return Add(std::unique_ptr<T>(Value)); }

  T* GetItem(int Index) const {
    if (Index < 0 || Index >= GetCount()) {
      throw std::out_of_range("TXdColleObjectList index " + std::to_string(Index) + " out of range");
    }
    return FList[static_cast<size_t>(Index)].get();
  }
  T* operator[](int Index) const { return GetItem(Index); }

  // Removes and frees the item at Index.
  void Delete(int Index) {
    GetItem(Index);
    FList.erase(FList.begin() + Index);
  }

  class const_iterator {
   public:
    using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
    explicit const_iterator(Inner it) : FIt(it) {}
    T* operator*() const { return FIt->get(); }
    const_iterator& operator++() {
      ++FIt;
      return *this;
    }
    bool operator==(const const_iterator& o) const = default;

   private:
    Inner FIt;
  };
  const_iterator begin() const { return const_iterator(FList.begin()); }
  const_iterator end() const { return const_iterator(FList.end()); }

 private:
  std::vector<std::unique_ptr<T>> FList;
};
