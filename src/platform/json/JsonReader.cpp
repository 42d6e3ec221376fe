#include "platform/json/JsonReader.h"

#include <QHash>
#include <charconv>
#include <limits>
#include <string>

namespace sketra::json {

QStringView TrimBlanks(QStringView text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.sliced(b, e - b);
}

namespace {

class TParser {
 public:
  explicit TParser(QStringView text) : FText(text) {}

  TParseResult Run() {
    TParseResult result;
    SkipBlanks();
    TJsonValue v;
    if (ParseValue(v, 0)) {
      result.Value = std::move(v);
    } else {
      result.Error = {FPos, FMessage};
    }
    return result;
  }

 private:
  QStringView FText;
  qsizetype FPos = 0;
  QString FMessage;

  bool Fail(const char* message) {
    FMessage = QString::fromLatin1(message);
    return false;
  }
  bool AtEnd() const { return FPos >= FText.size(); }
  char16_t Peek() const { return AtEnd() ? 0 : FText[FPos].unicode(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(FText[FPos])) ++FPos;
  }

  bool ParseValue(TJsonValue& out, int depth) {
    if (AtEnd()) return Fail("unexpected end of text");
    const char16_t c = Peek();
    switch (c) {
      case u'{':
        return ParseObject(out, depth + 1);
      case u'[':
        return ParseArray(out, depth + 1);
      case u'"': {
        QString s;
        if (!ParseString(s)) return false;
        out = TJsonValue::String(std::move(s));
        return true;
      }
      case u't':
        return ParseLiteral(u"true", TJsonValue::Boolean(true), out);
      case u'f':
        return ParseLiteral(u"false", TJsonValue::Boolean(false), out);
      case u'n':
        return ParseLiteral(u"null", TJsonValue::Null(), out);
      default:
        if (c == u'-' || c == u'+' || c == u'.' || (c >= u'0' && c <= u'9')) return ParseNumber(out);
        return Fail("unexpected character");
    }
  }

  bool ParseLiteral(std::u16string_view word, TJsonValue value, TJsonValue& out) {
    const auto n = static_cast<qsizetype>(word.size());
    if (FText.size() - FPos < n || FText.sliced(FPos, n) != QStringView(word.data(), n)) {
      return Fail("unknown literal");
    }
    FPos += n;
    out = std::move(value);
    return true;
  }

  bool ParseNumber(TJsonValue& out) {
    const qsizetype start = FPos;
    std::string text;
    if (Peek() == u'-') {
      text += '-';
      ++FPos;
    } else if (Peek() == u'+') {
      ++FPos;
    }
    auto takeDigits = [&]() {
      qsizetype n = 0;
      while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9') {
        text += static_cast<char>(Peek());
        ++FPos;
        ++n;
      }
      return n;
    };
    qsizetype mantissaDigits = takeDigits();
    bool isDouble = false;
    if (Peek() == u'.') {
      isDouble = true;
      text += '.';
      ++FPos;
      mantissaDigits += takeDigits();
    }
    if (mantissaDigits == 0) {
      FPos = start;
      return Fail("malformed number");
    }
    if (Peek() == u'e' || Peek() == u'E') {
      isDouble = true;
      text += 'e';
      ++FPos;
      if (Peek() == u'+' || Peek() == u'-') {
        text += static_cast<char>(Peek());
        ++FPos;
      }
      if (takeDigits() == 0) return Fail("malformed exponent");
    }
    const char* first = text.data();
    const char* last = first + text.size();
    if (!isDouble) {
      qint64 i = 0;
      const auto r = std::from_chars(first, last, i);
      if (r.ec == std::errc() && r.ptr == last) {
        out = TJsonValue::Integer(i);
        return true;
      }
      // Too large for 64 bits: kept as a double.
    }
    double d = 0;
    const auto r = std::from_chars(first, last, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Magnitudes beyond the double range saturate as strtod does; tiny ones become zero.
      const bool negative = text.front() == '-';
      const size_t e = text.find('e');
      const bool tiny = e != std::string::npos && text[e + 1] == '-';
      d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      if (negative) d = -d;
    } else if (r.ec != std::errc() || r.ptr != last) {
      return Fail("malformed number");
    }
    out = TJsonValue::Double(d);
    return true;
  }

  static int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  bool ParseString(QString& out) {
    ++FPos;  // opening quotation mark
    qsizetype runStart = FPos;
    while (true) {
      if (AtEnd()) return Fail("unterminated string");
      const char16_t c = Peek();
      if (c == u'"') {
        out += FText.sliced(runStart, FPos - runStart);
        ++FPos;
        return true;
      }
      if (c != u'\\') {
        ++FPos;  // raw control characters are accepted: the writer emits them unescaped
        continue;
      }
      out += FText.sliced(runStart, FPos - runStart);
      ++FPos;
      if (AtEnd()) return Fail("unterminated string");
      const char16_t e = Peek();
      ++FPos;
      switch (e) {
        case u'"':
          out += QLatin1Char('"');
          break;
        case u'\\':
          out += QLatin1Char('\\');
          break;
        case u'/':
          out += QLatin1Char('/');
          break;
        case u'b':
          out += QChar(u'\b');
          break;
        case u'f':
          out += QChar(u'\f');
          break;
        case u'n':
          out += QChar(u'\n');
          break;
        case u'r':
          out += QChar(u'\r');
          break;
        case u't':
          out += QChar(u'\t');
          break;
        case u'u': {
          if (FText.size() - FPos < 4) return Fail("malformed \\u escape");
          int code = 0;
          for (int k = 0; k < 4; ++k) {
            const int h = HexValue(FText[FPos + k].unicode());
            if (h < 0) return Fail("malformed \\u escape");
            code = code * 16 + h;
          }
          FPos += 4;
          out += QChar(static_cast<char16_t>(code));
          break;
        }
        default:
          return Fail("unknown escape in string");
      }
      runStart = FPos;
    }
  }

  bool ParseArray(TJsonValue& out, int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    ++FPos;
    TJsonArray items;
    SkipBlanks();
    if (Peek() == u']') {
      ++FPos;
      out = TJsonValue::Array(std::move(items));
      return true;
    }
    while (true) {
      SkipBlanks();
      TJsonValue v;
      if (!ParseValue(v, depth)) return false;
      items.push_back(std::move(v));
      SkipBlanks();
      if (Peek() == u',') {
        ++FPos;
        continue;
      }
      if (Peek() == u']') {
        ++FPos;
        out = TJsonValue::Array(std::move(items));
        return true;
      }
      return Fail(AtEnd() ? "unterminated array" : "expected ',' or ']'");
    }
  }

  bool ParseObject(TJsonValue& out, int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    ++FPos;
    TJsonObject members;
    // A repeated key replaces the earlier value in its place, so the last one wins. Small objects
    // are searched directly; large ones get an index so hostile input cannot make this quadratic.
    QHash<QString, size_t> index;
    constexpr size_t kIndexFrom = 16;
    SkipBlanks();
    if (Peek() == u'}') {
      ++FPos;
      out = TJsonValue::Object(std::move(members));
      return true;
    }
    while (true) {
      SkipBlanks();
      if (Peek() != u'"') return Fail(AtEnd() ? "unterminated object" : "expected a quoted key");
      QString key;
      if (!ParseString(key)) return false;
      SkipBlanks();
      if (Peek() != u':') return Fail("expected ':'");
      ++FPos;
      SkipBlanks();
      TJsonValue v;
      if (!ParseValue(v, depth)) return false;
      qsizetype existing = -1;
      if (members.size() < kIndexFrom) {
        for (size_t k = 0; k < members.size(); ++k) {
          if (members[k].first == key) existing = static_cast<qsizetype>(k);
        }
      } else {
        if (index.isEmpty()) {
          for (size_t k = 0; k < members.size(); ++k) index.insert(members[k].first, k);
        }
        const auto found = index.constFind(key);
        if (found != index.constEnd()) existing = static_cast<qsizetype>(*found);
      }
      if (existing >= 0) {
        members[static_cast<size_t>(existing)].second = std::move(v);
      } else {
        if (!index.isEmpty()) index.insert(key, members.size());
        members.emplace_back(std::move(key), std::move(v));
      }
      SkipBlanks();
      if (Peek() == u',') {
        ++FPos;
        continue;
      }
      if (Peek() == u'}') {
        ++FPos;
        out = TJsonValue::Object(std::move(members));
        return true;
      }
      return Fail(AtEnd() ? "unterminated object" : "expected ',' or '}'");
    }
  }
};

}  // namespace

TParseResult Parse(QStringView text) {
  return TParser(text).Run();
}

}  // namespace sketra::json
