#include "platform/http/HttpEncoding.h"

#include <QByteArray>

namespace {

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

QString XGHTTPEncode(const QString& ASource) {
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = ASource.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    if (IsUnreserved(c)) {
      out.append(QLatin1Char(c));
    } else {
      const auto b = static_cast<unsigned char>(c);
      out.append(QLatin1Char('%'));
      out.append(QLatin1Char(kHex[b >> 4]));
      out.append(QLatin1Char(kHex[b & 0x0F]));
    }
  }
  return out;
}

QString XGHTTPDecode(const QString& ASource) {
  const QByteArray in = ASource.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
      out.append(static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2])));
      i += 2;
    } else {
      out.append(in[i]);
    }
  }
  return QString::fromUtf8(out);
}
