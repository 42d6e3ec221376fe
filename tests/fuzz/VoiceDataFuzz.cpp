// The voice file reader: the bytes are a voice note's sound file in a project folder, read by a note
// that names it, shown with its counter and played through the AMR-NB decoder slot by slot, as the
// note plays it.
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "FuzzSupport.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "voice/TAmrDecoder.h"
#include "voice/VoiceData.h"

namespace {

QTemporaryDir* Folder() {
  static QTemporaryDir* folder = new QTemporaryDir();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  sketra::fuzz::InitHarness(argc, argv);
  if (!Folder()->isValid()) qFatal("no temporary folder for the voice files");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = Folder()->filePath(QStringLiteral("0.audio"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(file));
    out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }

  T2DDrawContext context;
  T2DLayerBase host;
  host.SetDrawContext(&context);
  TLayerCollection view;
  auto note = std::make_unique<T2DAudioItem>(&view);
  note->SetHost(&host);
  note->SetLocation(TFloatRect{10, 10, 96, 44});
  note->SetFileName(file);
  if (note->Stream().size() != static_cast<qsizetype>(size)) qFatal("the note did not take the whole file");
  note->UpdateState();
  (void)note->CounterText();

  // Played to the end as the note does, a chunk at a time; a partial slot at the end is never read.
  qint32 position = 0;
  qsizetype samples = 0;
  for (;;) {
    const QByteArray chunk = sketra::voice::DecodeChunk(note->Stream(), position, context.AmrDecoder());
    if (chunk.isEmpty()) break;
    samples += chunk.size();
    if (position > note->Stream().size()) qFatal("playback ran past the end of the data");
  }
  if (samples / sketra::voice::kBlockBytes != static_cast<qsizetype>(size) / sketra::voice::kSlotBytes)
    qFatal("playback decoded %lld blocks of %zu bytes", static_cast<long long>(samples), size);

  TBitmap32 canvas(120, 60);
  canvas.Clear(0xFFFFFFFFu);
  view.Paint(canvas);
  return 0;
}
