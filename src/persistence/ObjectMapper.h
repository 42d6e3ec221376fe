#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

#include "persistence/TBaseObject.h"
#include "platform/json/TJsonValue.h"

// Raised when filling an object from JSON fails; what() is always "JsonToObject Error", Detail()
// says which property and why, for logs.
class EJsonToObjectError : public std::runtime_error {
 public:
  explicit EJsonToObjectError(QString detail);
  const QString& Detail() const { return FDetail; }

 private:
  QString FDetail;
};

enum class TJsonReadStatus {
  Ok,
  EmptyInput,    // class name or text empty after trimming
  NotBraced,     // the text neither begins with "{" nor ends with "}"
  ParseError,    // the text does not parse
  UnknownClass,  // the class name is not registered
};

struct TJsonReadResult {
  TJsonReadStatus Status = TJsonReadStatus::Ok;
  QString Reason;  // one line, for people
  bool Ok() const { return Status == TJsonReadStatus::Ok; }
};

// The writer.
QString ObjectToJson(const TBaseObject* AObject);
TJsonValue ObjectToJsonValue(const TBaseObject* AObject);

// The reader. When AObject holds an object it is filled; otherwise the reader makes one of the named
// class and hands it back. A refusal changes nothing; a failure while filling raises
// EJsonToObjectError, and an object the reader made itself is freed first.
TJsonReadResult ReadJsonToObject(const QString& AClassName, const QString& AText,
                                 std::unique_ptr<TBaseObject>& AObject);
// The same for an object the caller keeps (never null).
TJsonReadResult ReadJsonToObject(const QString& AClassName, const QString& AText, TBaseObject& AObject);
// The same from an already parsed value that stands for a text beginning with "{".
TJsonReadResult ReadJsonValueToObject(const QString& AClassName, const TJsonValue& AValue,
                                      std::unique_ptr<TBaseObject>& AObject);

bool JsonToObject(const QString& AClassName, const QString& AText, std::unique_ptr<TBaseObject>& AObject);
bool JsonToObject(const QString& AClassName, const QString& AText, TBaseObject& AObject);

// A new object of class T read from text, or nullptr on refusal. Raises EJsonToObjectError.
template <class T>
std::unique_ptr<T> JsonToNewObject(const QString& AText) {
  std::unique_ptr<TBaseObject> obj;
  if (!JsonToObject(T::StaticClassName(), AText, obj)) return nullptr;
  T* typed = dynamic_cast<T*>(obj.get());
  if (typed == nullptr) return nullptr;
  obj.release();
  return std::unique_ptr<T>(typed);
}
