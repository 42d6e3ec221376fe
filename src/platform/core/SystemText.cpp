#include "platform/core/SystemText.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cerrno>

namespace sketra {

bool IsValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)decoder.decode(bytes);
  return !decoder.hasError();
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

QByteArray EncodeSystemText(const QString& text) { return text.toUtf8(); }

}  // namespace sketra
