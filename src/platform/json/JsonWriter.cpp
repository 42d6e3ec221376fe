#include "platform/json/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sketra::json {

QString FormatDouble(double value) {
  // Neither NaN nor infinity has a JSON form the reader could take back; writing them would make
  // the whole record unreadable, so they are written as zero.
  if (!std::isfinite(value)) return QStringLiteral("0.");
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  QString out;
  if (e == std::string_view::npos) {
    out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (text.find('.') == std::string_view::npos) out += QLatin1Char('.');
    return out;
  }
  // Exponents carry a sign and at least three digits: 1.5e+020.
  out = QString::fromLatin1(text.data(), static_cast<qsizetype>(e + 1));
  size_t pos = e + 1;
  char sign = '+';
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) sign = text[pos++];
  std::string_view digits = text.substr(pos);
  out += QLatin1Char(sign);
  for (size_t n = digits.size(); n < 3; ++n) out += QLatin1Char('0');
  out += QLatin1String(digits.data(), static_cast<qsizetype>(digits.size()));
  return out;
}

void AppendEscapedString(QString& out, QStringView text) {
  out += QLatin1Char('"');
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'"' && c != u'\\' && c != u'/' && c != 0) continue;
    out += text.sliced(runStart, i - runStart);
    switch (c) {
      case u'"':
        out += QLatin1String("\\\"");
        break;
      case u'\\':
        out += QLatin1String("\\\\");
        break;
      case u'/':
        out += QLatin1String("\\/");
        break;
      default:
        out += QLatin1String("\\u0000");
        break;
    }
    runStart = i + 1;
  }
  out += text.sliced(runStart);
  out += QLatin1Char('"');
}

bool KeyLess(const QString& a, const QString& b) {
  const auto* pa = a.utf16();
  const auto* pb = b.utf16();
  return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}


namespace {

void AppendObject(QString& out, const TJsonObject& members) {
  // Members are written in key order whatever order they were built in.
  std::vector<const TJsonMember*> order;
  order.reserve(members.size());
  for (const TJsonMember& m : members) order.push_back(&m);
  if (!std::is_sorted(order.begin(), order.end(), [](const TJsonMember* x, const TJsonMember* y) {
        return KeyLess(x->first, y->first);
      })) {
    std::stable_sort(order.begin(), order.end(),
                     [](const TJsonMember* x, const TJsonMember* y) { return KeyLess(x->first, y->first); });
  }
  out += QLatin1Char('{');
  bool first = true;
  for (const TJsonMember* m : order) {
    if (!first) out += QLatin1Char(',');
    first = false;
    AppendEscapedString(out, m->first);
    out += QLatin1Char(':');
    AppendTo(out, m->second);
  }
  out += QLatin1Char('}');
}

}  // namespace

void AppendTo(QString& out, const TJsonValue& value) {
  switch (value.type()) {
    case TJsonValue::Type::Null:
      out += QLatin1String("null");
      break;
    case TJsonValue::Type::Boolean:
      out += value.AsBoolean() ? QLatin1String("true") : QLatin1String("false");
      break;
    case TJsonValue::Type::Integer:
      out += QString::number(value.AsInteger());
      break;
    case TJsonValue::Type::Double:
      out += FormatDouble(value.AsDouble());
      break;
    case TJsonValue::Type::String:
      AppendEscapedString(out, value.AsString());
      break;
    case TJsonValue::Type::Array: {
      out += QLatin1Char('[');
      bool first = true;
      for (const TJsonValue& v : value.AsArray()) {
        if (!first) out += QLatin1Char(',');
        first = false;
        AppendTo(out, v);
      }
      out += QLatin1Char(']');
      break;
    }
    case TJsonValue::Type::Object:
      AppendObject(out, value.AsObject());
      break;
  }
}

QString Write(const TJsonValue& value) {
  QString out;
  AppendTo(out, value);
  return out;
}

}  // namespace sketra::json
