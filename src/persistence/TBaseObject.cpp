#include "persistence/TBaseObject.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "persistence/ObjectMapper.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/SystemText.h"

const TClassInfo& TBaseObject::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TBaseObject, TBaseObject>({});
  return info;
}

void TBaseObject::FreeObjectProperties() {
  for (const TPropInfo& p : ClassInfo().Properties) {
    if (p.Kind == TPropKind::Object) p.AdoptObject(*this, nullptr);
  }
}

TJsonValue TBaseObject::GetColleArrayJson() const {
  return TJsonValue::Null();
}

QString TBaseObject::GetJsonString() const {
  return ObjectToJson(this);
}

bool TBaseObject::SetColleArrayJson(const TJsonValue* SuperArray) {
  (void)SuperArray;
  return false;
}

bool TBaseObject::AssignFromJson(const QString& AJsonString) {
  return JsonToObject(ClassName(), AJsonString, *this);
}

bool TBaseObject::CopyFrom(const TBaseObject* ASrcObj) {
  if (ASrcObj == nullptr) return false;
  return JsonToObject(ASrcObj->ClassName(), ASrcObj->JsonString(), *this);
}

bool TBaseObject::SaveToFile(const QString& AFileName) const {
  QFileInfo info(AFileName);
  // A file without write permission stands for a read-only file: it is neither replaced nor touched.
  if (info.exists() && (info.isDir() || !(info.permissions() & QFileDevice::WriteOwner))) return false;
  // Written beside and renamed over the old file, so a failed write never loses what was there.
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(file)) return false;
  const QByteArray bytes = sketra::EncodeSystemText(JsonString());
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool TBaseObject::LoadFormFile(const QString& AFileName) {
  QFileInfo info(AFileName);
  if (!info.exists() || info.isDir()) return false;
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + AFileName.toStdString() + ": " +
                             file.errorString().toStdString());
  }
  return AssignFromJson(sketra::DecodeSystemText(file.readAll()));
}
