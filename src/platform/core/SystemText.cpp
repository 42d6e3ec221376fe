#include "platform/core/SystemText.h"

#include <iconv.h>

#include <cerrno>

namespace sketra {

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int k = 2; k <= n; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    p += n + 1;
  }
  return true;
}

namespace {

QString DecodeGb18030(const QByteArray& bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
  QByteArray out;
  out.resize(bytes.size() * 4 + 8);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char* dst = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: four output bytes per input byte is enough
    // An undecodable or truncated sequence becomes U+FFFD and decoding goes on with the next byte.
    if (outLeft < 2) break;
    *dst++ = '\xFD';
    *dst++ = '\xFF';
    outLeft -= 2;
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  const qsizetype produced = static_cast<qsizetype>(dst - out.data());
  return QString(reinterpret_cast<const QChar*>(out.constData()), produced / 2);
}

}  // namespace

QString DecodeSystemText(const QByteArray& bytes) {
  if (IsValidUtf8(bytes)) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    return QString::fromUtf8(view);
  }
  return DecodeGb18030(bytes);
}

QByteArray EncodeSystemText(const QString& text) {
  return text.toUtf8();
}

}  // namespace sketra
