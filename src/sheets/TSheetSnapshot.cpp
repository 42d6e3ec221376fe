#include "sheets/TSheetSnapshot.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "persistence/ObjectMapper.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/TSheetArchiveWriter.h"

std::shared_ptr<const TSheetSnapshot> TSheetSnapshot::Take(const TSketraLayer& ASheet) {
  auto snapshot = std::make_shared<TSheetSnapshot>();
  snapshot->FPenStyle = ObjectToJson(ASheet.PenStyte());
  const T2DDrawObjectList& items = ASheet.DrawObjectList();
  snapshot->FItems.reserve(static_cast<size_t>(items.Count()));
  std::unique_ptr<QTemporaryDir> soundFolder;
  for (int i = 0; i < items.Count(); ++i) {
    T2DDrawObjectItem* item = items[i];
    TItem copy;
    copy.Kind = item->DrawStyte;
    copy.Json = item->GetJsonString();
    if (auto* picture = dynamic_cast<T2DPictureItem*>(item)) {
      copy.IsPicture = true;
      copy.PictureFile = picture->FileName();
    } else if (auto* voice = dynamic_cast<TAudioArchiveIntf*>(item)) {
      // The sound lives in the item; a voice note is a few kilobytes, so it is copied here.
      copy.IsVoice = true;
      if (soundFolder == nullptr) soundFolder = std::make_unique<QTemporaryDir>();
      const QString path = soundFolder->filePath(QString::number(i));
      if (soundFolder->isValid() && voice->AudioSaveToFile(path)) {
        QFile sound(path);
        if (sound.open(QIODevice::ReadOnly)) copy.Voice = sound.readAll();
      }
      if (!copy.Voice) qWarning() << "the sound of voice note" << i << "could not be copied";
    }
    snapshot->FItems.push_back(std::move(copy));
  }
  for (int index = ASheet.LineLayerCount() - 1; index >= 0; --index) {
    const TInkLayer* layer = ASheet.LineLayer(index);
    if (layer == nullptr || !layer->AnyInk()) continue;
    snapshot->FTiles.push_back(TTile{index, layer->Snapshot()});
  }
  return snapshot;
}

void TSheetSnapshot::AddTo(TSheetArchiveWriter& AWriter) const {
  AWriter.AddPenStyle(FPenStyle);
  for (size_t n = 0; n < FItems.size(); ++n) {
    const TItem& item = FItems[n];
    const int index = static_cast<int>(n);
    std::optional<QString> storedName;
    if (item.IsPicture) {
      storedName = AWriter.AddPicture(item.PictureFile, nullptr, index);
    } else if (item.IsVoice) {
      const auto& voice = item.Voice;
      storedName = AWriter.AddVoice(index, [&voice](const QString& APath) {
        if (!voice) return false;
        QFile file(APath);
        return file.open(QIODevice::WriteOnly) && file.write(*voice) == voice->size();
      });
    }
    AWriter.AddItem(index, item.Kind, item.Json, storedName);
  }
  for (const TTile& tile : FTiles) {
    const TInkLayer::TSnapshot* ink = &tile.Ink;
    // The rows are read while the archive is closed; the copy outlives the writer.
    AWriter.AddTile(tile.Index, ink->Width(), ink->Height(),
                    [ink](int AY, quint32* APixels) { ink->ReadRow(AY, APixels); });
  }
}

bool TSheetSnapshot::WriteArchive(const QString& AArchiveName, int* AErrno, QString* AWhy) const {
  TSheetArchiveWriter writer;
  const bool written = writer.Open(AArchiveName) && (AddTo(writer), writer.Close());
  if (AErrno != nullptr) *AErrno = written ? 0 : writer.LastErrno();
  if (AWhy != nullptr) *AWhy = written ? QString() : writer.FailReason();
  return written;
}
