#include "platform/json/TJsonValue.h"

const TJsonValue* TJsonValue::Find(QStringView key) const {
  if (!IsObject()) return nullptr;
  const TJsonObject& members = AsObject();
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}
