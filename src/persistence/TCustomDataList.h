#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// An ordered list of references to T that owns nothing: deleting an entry, clearing or destroying
// the list never frees an object. Whoever put an object in frees it after taking it out of every
// list that still refers to it.
class EArgumentOutOfRange : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

template <class T>
class TCustomDataList {
 public:
  int Add(T* item) {
    FItems.push_back(item);
    return Count() - 1;
  }

  // Inserts before the entry at index; index == Count appends.
  void Insert(int index, T* item) {
    if (index < 0 || index > Count()) Raise(index);
    FItems.insert(FItems.begin() + index, item);
  }

  void Delete(int index) {
    Check(index);
    FItems.erase(FItems.begin() + index);
  }

  // Removes the first entry that refers to item; returns its former index or -1.
  int Remove(T* item) {
    const int i = IndexOf(item);
    if (i >= 0) FItems.erase(FItems.begin() + i);
    return i;
  }

  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i] == item) return static_cast<int>(i);
    }
    return -1;
  }

  T* Items(int index) const {
    Check(index);
    return FItems[static_cast<size_t>(index)];
  }
  void SetItems(int index, T* item) {
    Check(index);
    FItems[static_cast<size_t>(index)] = item;
  }
  T* operator[](int index) const { return Items(index); }

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  void Clear() { FItems.clear(); }

  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) Raise(index);
  }
  [[noreturn]] void Raise(int index) const {
    throw EArgumentOutOfRange("list index " + std::to_string(index) + " out of range (count " +
                              std::to_string(Count()) + ")");
  }

  std::vector<T*> FItems;
};
