#include "persistence/ObjectMapper.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "persistence/TClassRegistry.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"

EJsonToObjectError::EJsonToObjectError(QString detail)
    : std::runtime_error("JsonToObject Error"), FDetail(std::move(detail)) {}

namespace {

// ---------------------------------------------------------------- writing

TJsonValue PropertyToJson(const TBaseObject& obj, const TPropInfo& p) {
  switch (p.Kind) {
    case TPropKind::Int32:
    case TPropKind::Int64:
    case TPropKind::Enumeration:
      return TJsonValue::Integer(p.GetOrdinal(obj));
    case TPropKind::Boolean:
      return TJsonValue::Boolean(p.GetOrdinal(obj) != 0);
    case TPropKind::Float:
      return TJsonValue::Double(p.GetFloat(obj));
    case TPropKind::String:
      return TJsonValue::String(p.GetString(obj));
    case TPropKind::Object:
      return TJsonValue::String(ObjectToJson(p.GetObject(obj)));
    case TPropKind::ColleArray: {
      TJsonValue items = obj.GetColleArrayJson();
      return items.IsArray() ? items : TJsonValue::Array();
    }
    case TPropKind::Int32Array:
    case TPropKind::Int64Array:
    case TPropKind::ByteArray: {
      TJsonArray out;
      for (qint64 v : p.GetIntArray(obj)) out.push_back(TJsonValue::Integer(v));
      return TJsonValue::Array(std::move(out));
    }
    case TPropKind::DoubleArray: {
      TJsonArray out;
      for (double v : p.GetDoubleArray(obj)) out.push_back(TJsonValue::Double(v));
      return TJsonValue::Array(std::move(out));
    }
    case TPropKind::StringArray: {
      TJsonArray out;
      for (const QString& v : p.GetStringArray(obj)) out.push_back(TJsonValue::String(v));
      return TJsonValue::Array(std::move(out));
    }
    case TPropKind::ObjectArray: {
      TJsonArray out;
      for (const TBaseObject* e : p.GetObjectArray(obj)) out.push_back(ObjectToJsonValue(e));
      return TJsonValue::Array(std::move(out));
    }
  }
  return TJsonValue::Null();
}

// ---------------------------------------------------------------- reading: value conversions

[[noreturn]] void Fail(const TPropInfo& p, const QString& why) {
  throw EJsonToObjectError(QStringLiteral("property \"%1\": %2").arg(p.Key, why));
}

// A JSON string holding a decimal integer: an optional sign and digits, nothing else. Digits beyond
// 64 bits are refused (when AField is given) like a bare number of that size, not read as 0 like text
// that is no number.
bool ParseDecimalInteger(const TPropInfo* AField, const QString& s, qint64& out) {
  const QByteArray a = s.toLatin1();
  const char* first = a.constData();
  const char* last = first + a.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  const auto r = std::from_chars(first, last, out);
  if (r.ptr != last || s.size() != a.size()) return false;
  if (r.ec == std::errc::result_out_of_range && AField != nullptr)
    Fail(*AField, QStringLiteral("%1 does not fit a 64-bit integer").arg(s));
  return r.ec == std::errc();
}

// A JSON string holding a decimal number. One beyond the double range, infinity or NaN is refused as
// the same number unquoted is.
bool ParseDecimalNumber(const TPropInfo& p, const QString& s, double& out) {
  const QByteArray a = s.toLatin1();
  const char* first = a.constData();
  const char* last = first + a.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  const auto r = std::from_chars(first, last, out, std::chars_format::general);
  if (r.ptr != last || s.size() != a.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to tell from zero reads as zero, as the reader takes such a number unquoted.
    QByteArray text = QByteArray(first, last - first).toLower();
    if (text.startsWith('-')) text.remove(0, 1);
    const qsizetype e = text.indexOf('e');
    const QByteArray whole = text.left(text.indexOf('.'));
    const bool tiny = e >= 0 ? text.at(e + 1) == '-' : whole.count('0') == whole.size();
    if (!tiny) Fail(p, QStringLiteral("%1 does not fit a number").arg(s));
    out = 0;
    return true;
  }
  if (r.ec == std::errc() && !std::isfinite(out)) Fail(p, QStringLiteral("%1 does not fit a number").arg(s));
  return r.ec == std::errc();
}

// The reader saturates a number beyond the double range to infinity: no field holds that, and a
// single holds no more than its own range, so both are refused alike.
double CheckFits(const TPropInfo& p, double d) {
  if (!std::isfinite(d)) Fail(p, QStringLiteral("%1 does not fit a number").arg(d));
  if (p.IsSingle && std::fabs(d) > std::numeric_limits<float>::max())
    Fail(p, QStringLiteral("%1 does not fit a single").arg(d));
  return d;
}

// Halves go to the even neighbour.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

qint64 ToInt64(const TPropInfo& p, const TJsonValue& v) {
  switch (v.type()) {
    case TJsonValue::Type::Null:
      return 0;
    case TJsonValue::Type::Boolean:
      return v.AsBoolean() ? 1 : 0;
    case TJsonValue::Type::Integer:
      return v.AsInteger();
    case TJsonValue::Type::Double: {
      const double r = RoundHalfEven(v.AsDouble());
      // 2^63 itself does not fit; every double below it does.
      if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) {
        Fail(p, QStringLiteral("%1 does not fit a 64-bit integer").arg(v.AsDouble()));
      }
      return static_cast<qint64>(r);
    }
    case TJsonValue::Type::String: {
      qint64 out = 0;
      return ParseDecimalInteger(&p, v.AsString(), out) ? out : 0;
    }
    case TJsonValue::Type::Array:
    case TJsonValue::Type::Object:
      Fail(p, QStringLiteral("an array or object is not a number"));
  }
  return 0;
}

double ToDouble(const TPropInfo& p, const TJsonValue& v) {
  switch (v.type()) {
    case TJsonValue::Type::Null:
      return 0;
    case TJsonValue::Type::Boolean:
      return v.AsBoolean() ? 1 : 0;
    case TJsonValue::Type::Integer:
      return static_cast<double>(v.AsInteger());
    case TJsonValue::Type::Double:
      return CheckFits(p, v.AsDouble());
    case TJsonValue::Type::String: {
      double out = 0;
      return ParseDecimalNumber(p, v.AsString(), out) ? CheckFits(p, out) : 0;
    }
    case TJsonValue::Type::Array:
    case TJsonValue::Type::Object:
      Fail(p, QStringLiteral("an array or object is not a number"));
  }
  return 0;
}

bool ToBoolean(const TPropInfo& p, const TJsonValue& v) {
  switch (v.type()) {
    case TJsonValue::Type::Null:
      return false;
    case TJsonValue::Type::Boolean:
      return v.AsBoolean();
    case TJsonValue::Type::Integer:
      return v.AsInteger() != 0;
    case TJsonValue::Type::Double:
      return v.AsDouble() != 0;
    case TJsonValue::Type::String: {
      if (v.AsString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      qint64 out = 0;
      // A boolean holds any count of digits: true unless they are all zero, as before.
      return ParseDecimalInteger(nullptr, v.AsString(), out) && out != 0;
    }
    case TJsonValue::Type::Array:
    case TJsonValue::Type::Object:
      Fail(p, QStringLiteral("an array or object is not a boolean"));
  }
  return false;
}

// A value as a string property takes it: a string's content, the JSON text of anything else.
QString ToText(const TJsonValue& v) {
  switch (v.type()) {
    case TJsonValue::Type::Null:
      return QString();
    case TJsonValue::Type::String:
      return v.AsString();
    default:
      return sketra::json::Write(v);
  }
}

qint64 ToOrdinal(const TPropInfo& p, const TJsonValue* v) {
  if (v == nullptr) return 0;
  const qint64 i = ToInt64(p, *v);
  switch (p.Kind) {
    case TPropKind::Int32:
      if (i < p.MinValue || i > p.MaxValue) {
        Fail(p, QStringLiteral("%1 does not fit the range %2 to %3").arg(i).arg(p.MinValue).arg(p.MaxValue));
      }
      return i;
    case TPropKind::Enumeration:
      // An ordinal outside the members (say, a kind added by a newer peer) reads as the first member,
      // as a missing key would.
      return (i >= 0 && i < p.EnumCount) ? i : 0;
    default:
      return i;
  }
}

void FillObject(TBaseObject& obj, const TJsonValue& value);

TJsonReadResult ReadValueInto(const QString& AClassName, const TJsonValue& AValue, TBaseObject& AObject) {
  if (TClassRegistry::Instance().FindClass(AClassName) == nullptr) {
    return {TJsonReadStatus::UnknownClass, QStringLiteral("class \"%1\" is not registered").arg(AClassName)};
  }
  FillObject(AObject, AValue);
  return {};
}

// The key's value is a string holding the object's JSON text (or, leniently, the object itself). It
// is read into the object the property holds, or into a new one of the declared class; when the read
// is refused the property keeps what it held.
void ReadObjectProperty(TBaseObject& obj, const TPropInfo& p, const TJsonValue* v) {
  if (v == nullptr) return;
  if (TBaseObject* held = p.GetObject(obj)) {
    if (v->IsObject()) {
      ReadValueInto(p.TypeName, *v, *held);
    } else {
      ReadJsonToObject(p.TypeName, ToText(*v), *held);
    }
    return;
  }
  std::unique_ptr<TBaseObject> made;
  const TJsonReadResult r = v->IsObject() ? ReadJsonValueToObject(p.TypeName, *v, made)
                                          : ReadJsonToObject(p.TypeName, ToText(*v), made);
  if (r.Ok() && made) p.AdoptObject(obj, made.release());
}

void ReadProperty(TBaseObject& obj, const TPropInfo& p, const TJsonValue* v) {
  switch (p.Kind) {
    case TPropKind::Int32:
    case TPropKind::Int64:
    case TPropKind::Enumeration:
      p.SetOrdinal(obj, ToOrdinal(p, v));
      break;
    case TPropKind::Boolean:
      p.SetOrdinal(obj, v != nullptr && ToBoolean(p, *v) ? 1 : 0);
      break;
    case TPropKind::Float: {
      const double d = v == nullptr ? 0.0 : CheckFits(p, ToDouble(p, *v));
      p.SetFloat(obj, d);
      break;
    }
    case TPropKind::String:
      p.SetString(obj, v == nullptr ? QString() : ToText(*v));
      break;
    case TPropKind::Object:
      ReadObjectProperty(obj, p, v);
      break;
    case TPropKind::ColleArray:
      obj.SetColleArrayJson(v != nullptr && v->IsArray() ? v : nullptr);
      break;
    case TPropKind::Int32Array:
    case TPropKind::Int64Array:
    case TPropKind::ByteArray: {
      if (v == nullptr || !v->IsArray()) break;
      QList<qint64> out;
      out.reserve(static_cast<qsizetype>(v->AsArray().size()));
      for (const TJsonValue& e : v->AsArray()) out.append(ToInt64(p, e));
      p.SetIntArray(obj, out);
      break;
    }
    case TPropKind::DoubleArray: {
      if (v == nullptr || !v->IsArray()) break;
      QList<double> out;
      out.reserve(static_cast<qsizetype>(v->AsArray().size()));
      for (const TJsonValue& e : v->AsArray()) out.append(ToDouble(p, e));
      p.SetDoubleArray(obj, out);
      break;
    }
    case TPropKind::StringArray: {
      if (v == nullptr || !v->IsArray()) break;
      QStringList out;
      out.reserve(static_cast<qsizetype>(v->AsArray().size()));
      for (const TJsonValue& e : v->AsArray()) out.append(ToText(e));
      p.SetStringArray(obj, out);
      break;
    }
    case TPropKind::ObjectArray: {
      if (v == nullptr || !v->IsArray()) break;
      std::vector<std::unique_ptr<TBaseObject>> out;
      for (const TJsonValue& e : v->AsArray()) {
        if (!e.IsObject()) continue;
        std::unique_ptr<TBaseObject> item;
        if (ReadJsonValueToObject(p.TypeName, e, item).Ok() && item) out.push_back(std::move(item));
      }
      p.SetObjectArray(obj, std::move(out));
      break;
    }
  }
}

void FillObject(TBaseObject& obj, const TJsonValue& value) {
  // Anything but an object counts as an object with no keys: every property gets its missing value.
  for (const TPropInfo& p : obj.ClassInfo().Properties) {
    const TJsonValue* v = value.Find(p.Key);
    try {
      ReadProperty(obj, p, v);
    } catch (const EJsonToObjectError&) {
      throw;
    } catch (const std::exception& e) {
      throw EJsonToObjectError(QStringLiteral("property \"%1\": %2").arg(p.Key, QString::fromUtf8(e.what())));
    }
  }
}

// Steps shared by every entry point up to and including the parse.
TJsonReadResult CheckAndParse(const QString& AClassName, const QString& AText, const TClassInfo*& cls,
                              std::optional<TJsonValue>& parsed) {
  const QStringView trimmed = sketra::json::TrimBlanks(AText);
  if (sketra::json::TrimBlanks(AClassName).isEmpty() || trimmed.isEmpty()) {
    return {TJsonReadStatus::EmptyInput, QStringLiteral("empty class name or text")};
  }
  if (!AText.startsWith(QLatin1Char('{')) && !AText.endsWith(QLatin1Char('}'))) {
    return {TJsonReadStatus::NotBraced,
            QStringLiteral("the text neither begins with \"{\" nor ends with \"}\"")};
  }
  sketra::json::TParseResult r = sketra::json::Parse(trimmed);
  if (!r) {
    return {
        TJsonReadStatus::ParseError,
        QStringLiteral("not JSON: %1 at offset %2").arg(r.Error.Message, QString::number(r.Error.Offset))};
  }
  cls = TClassRegistry::Instance().FindClass(AClassName);
  if (cls == nullptr) {
    return {TJsonReadStatus::UnknownClass, QStringLiteral("class \"%1\" is not registered").arg(AClassName)};
  }
  parsed = std::move(r.Value);
  return {};
}

TJsonReadResult FillNewOrGiven(const TClassInfo& cls, const TJsonValue& value,
                               std::unique_ptr<TBaseObject>& AObject) {
  if (AObject) {
    FillObject(*AObject, value);
    return {};
  }
  if (!cls.Create) {
    return {TJsonReadStatus::UnknownClass, QStringLiteral("class \"%1\" cannot be created").arg(cls.Name)};
  }
  // Made here: freed here if filling fails, so the caller gets nothing back.
  std::unique_ptr<TBaseObject> made = cls.Create();
  FillObject(*made, value);
  AObject = std::move(made);
  return {};
}

}  // namespace

TJsonValue ObjectToJsonValue(const TBaseObject* AObject) {
  if (AObject == nullptr) return TJsonValue::Object();
  const TClassInfo& cls = AObject->ClassInfo();
  TJsonObject members;
  members.reserve(cls.WriteOrder.size());
  for (int i : cls.WriteOrder) {
    const TPropInfo& p = cls.Properties[static_cast<size_t>(i)];
    members.emplace_back(p.Key, PropertyToJson(*AObject, p));
  }
  return TJsonValue::Object(std::move(members));
}

QString ObjectToJson(const TBaseObject* AObject) {
  return sketra::json::Write(ObjectToJsonValue(AObject));
}

TJsonReadResult ReadJsonToObject(const QString& AClassName, const QString& AText,
                                 std::unique_ptr<TBaseObject>& AObject) {
  const TClassInfo* cls = nullptr;
  std::optional<TJsonValue> parsed;
  TJsonReadResult r = CheckAndParse(AClassName, AText, cls, parsed);
  if (!r.Ok()) return r;
  return FillNewOrGiven(*cls, *parsed, AObject);
}

TJsonReadResult ReadJsonToObject(const QString& AClassName, const QString& AText, TBaseObject& AObject) {
  const TClassInfo* cls = nullptr;
  std::optional<TJsonValue> parsed;
  TJsonReadResult r = CheckAndParse(AClassName, AText, cls, parsed);
  if (!r.Ok()) return r;
  FillObject(AObject, *parsed);
  return {};
}

TJsonReadResult ReadJsonValueToObject(const QString& AClassName, const TJsonValue& AValue,
                                      std::unique_ptr<TBaseObject>& AObject) {
  const TClassInfo* cls = TClassRegistry::Instance().FindClass(AClassName);
  if (cls == nullptr) {
    return {TJsonReadStatus::UnknownClass, QStringLiteral("class \"%1\" is not registered").arg(AClassName)};
  }
  return FillNewOrGiven(*cls, AValue, AObject);
}

bool JsonToObject(const QString& AClassName, const QString& AText, std::unique_ptr<TBaseObject>& AObject) {
  return ReadJsonToObject(AClassName, AText, AObject).Ok();
}

bool JsonToObject(const QString& AClassName, const QString& AText, TBaseObject& AObject) {
  return ReadJsonToObject(AClassName, AText, AObject).Ok();
}
