#pragma once

#include <QString>
#include <QStringView>
#include <utility>
#include <variant>
#include <vector>

// A parsed or to-be-written JSON value of the object mapping's dialect. Integers and doubles are kept
// apart because the dialect writes them differently ("100" against "100.").
class TJsonValue;

using TJsonArray = std::vector<TJsonValue>;
using TJsonMember = std::pair<QString, TJsonValue>;
using TJsonObject = std::vector<TJsonMember>;

class TJsonValue {
 public:
  enum class Type { Null, Boolean, Integer, Double, String, Array, Object };

  TJsonValue() = default;
  static TJsonValue Null() { return TJsonValue(); }
  static TJsonValue Boolean(bool v) { return TJsonValue(Storage(std::in_place_index<1>, v)); }
  static TJsonValue Integer(qint64 v) { return TJsonValue(Storage(std::in_place_index<2>, v)); }
  static TJsonValue Double(double v) { return TJsonValue(Storage(std::in_place_index<3>, v)); }
  static TJsonValue String(QString v) { return TJsonValue(Storage(std::in_place_index<4>, std::move(v))); }
  static TJsonValue Array(TJsonArray v = {}) {
    return TJsonValue(Storage(std::in_place_index<5>, std::move(v)));
  }
  static TJsonValue Object(TJsonObject v = {}) {
    return TJsonValue(Storage(std::in_place_index<6>, std::move(v)));
  }

  Type type() const { return static_cast<Type>(FValue.index()); }
  bool IsNull() const { return type() == Type::Null; }
  bool IsBoolean() const { return type() == Type::Boolean; }
  bool IsInteger() const { return type() == Type::Integer; }
  bool IsDouble() const { return type() == Type::Double; }
  bool IsNumber() const { return IsInteger() || IsDouble(); }
  bool IsString() const { return type() == Type::String; }
  bool IsArray() const { return type() == Type::Array; }
  bool IsObject() const { return type() == Type::Object; }

  // Accessors for the held kind; calling one for another kind is a programming error.
  bool AsBoolean() const { return std::get<1>(FValue); }
  qint64 AsInteger() const { return std::get<2>(FValue); }
  double AsDouble() const { return std::get<3>(FValue); }
  const QString& AsString() const { return std::get<4>(FValue); }
  const TJsonArray& AsArray() const { return std::get<5>(FValue); }
  TJsonArray& AsArray() { return std::get<5>(FValue); }
  const TJsonObject& AsObject() const { return std::get<6>(FValue); }
  TJsonObject& AsObject() { return std::get<6>(FValue); }

  // The member under key in an object value; the last one wins when a key repeats. Null when this
  // is not an object or the key is absent.
  const TJsonValue* Find(QStringView key) const;

  bool operator==(const TJsonValue& other) const = default;

 private:
  using Storage = std::variant<std::monostate, bool, qint64, double, QString, TJsonArray, TJsonObject>;
  explicit TJsonValue(Storage v) : FValue(std::move(v)) {}
  Storage FValue;
};
