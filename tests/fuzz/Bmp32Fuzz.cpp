// The 32-bit BMP reader, whole and streamed: both must accept the same files and give the same
// pixels, whatever the header claims and however the bytes are cut into pieces.
#include <QImage>
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "sheets/archive/Bmp32File.h"

using namespace sketra::bmp;

namespace {

// Larger pictures are refused by the streamed reader's header check, as a sheet refuses tiles that
// do not match its tile edge; the whole reader gets the same bound here so that both agree.
constexpr int kMaxEdge = 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  sketra::fuzz::InitHarness(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte cuts the rest into pieces of 1 to 256 bytes for the streamed reader.
  const qint64 piece = qint64(data[0]) + 1;
  const QByteArray bytes = sketra::fuzz::Bytes(data + 1, size - 1);

  bool tooLarge = false;
  QImage streamed;
  int rows = 0;
  TBmp32Reader reader(
      [&](const TBmp32Info& AInfo, QString* AWhy) {
        if (AInfo.Width > kMaxEdge || AInfo.Height > kMaxEdge) {
          tooLarge = true;
          *AWhy = QStringLiteral("too large");
          return false;
        }
        rows = AInfo.Height;
        streamed = QImage(AInfo.Width, AInfo.Height, QImage::Format_ARGB32);
        streamed.fill(0);
        return true;
      },
      [&](int AY, const quint32* APixels) {
        if (AY < 0 || AY >= rows) qFatal("the streamed reader hands over row %d of %d", AY, rows);
        if (streamed.isNull()) return;
        std::copy(APixels, APixels + streamed.width(), reinterpret_cast<quint32*>(streamed.scanLine(AY)));
      });
  for (qint64 at = 0; at < bytes.size(); at += piece) {
    if (!reader.Feed(bytes.constData() + at, std::min(piece, bytes.size() - at))) break;
  }
  const bool streamedOk = !reader.Failed() && reader.Finish();

  if (tooLarge) return 0;
  QString why;
  const std::optional<QImage> whole = DecodeBmp32(bytes, &why);
  if (whole.has_value() != streamedOk) {
    qFatal("the whole reader %s a file the streamed reader %s (%s / %s)", whole ? "accepts" : "refuses",
           streamedOk ? "accepts" : "refuses", qPrintable(why), qPrintable(reader.Error()));
  }
  if (whole && *whole != streamed) qFatal("the whole and the streamed reader give different pixels");
  // What was read writes back and reads to the same picture.
  if (whole) {
    const std::optional<QImage> again = DecodeBmp32(EncodeBmp32(*whole));
    if (!again || *again != *whole) qFatal("a decoded picture does not survive being written");
  }
  return 0;
}
