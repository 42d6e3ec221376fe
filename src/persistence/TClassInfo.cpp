#include "persistence/TClassInfo.h"

#include <algorithm>

#include "platform/json/JsonWriter.h"

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->Parent) {
    if (c == &other) return true;
  }
  return false;
}

void TClassInfo::SetProperties(const TClassInfo* parent, std::vector<TPropInfo> own) {
  if (parent != nullptr) Properties = parent->Properties;
  for (TPropInfo& p : own) {
    // Names compare as identifiers do, without regard to letter case.
    auto same = std::find_if(Properties.begin(), Properties.end(), [&](const TPropInfo& q) {
      return q.Name.compare(p.Name, Qt::CaseInsensitive) == 0;
    });
    if (same != Properties.end()) {
      *same = std::move(p);
    } else {
      Properties.push_back(std::move(p));
    }
  }
  WriteOrder.resize(Properties.size());
  for (size_t i = 0; i < Properties.size(); ++i) WriteOrder[i] = static_cast<int>(i);
  std::stable_sort(WriteOrder.begin(), WriteOrder.end(), [this](int a, int b) {
    return sketra::json::KeyLess(Properties[static_cast<size_t>(a)].Key,
                                 Properties[static_cast<size_t>(b)].Key);
  });
}
