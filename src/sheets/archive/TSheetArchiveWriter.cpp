#include "sheets/archive/TSheetArchiveWriter.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <utility>

#include "platform/core/SystemText.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "sheets/archive/AtomicFile.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/SheetArchiveNames.h"
#include "sheets/archive/TSheetArchiveLayout.h"

namespace {

// A tile's ".linebuf" entry, made row by row while the archive is written.
class TTileEntry : public TZipArchive::TEntryProducer {
 public:
  TTileEntry(int AWidth, int AHeight, TSheetArchiveWriter::TTileRows ARows)
      : FWriter(AWidth, AHeight, std::move(ARows)) {}
  qint64 Size() const override { return FWriter.Size(); }
  void Rewind() override { FWriter.Rewind(); }
  qint64 Read(char* ABuffer, qint64 AMaxLength) override { return FWriter.Read(ABuffer, AMaxLength); }

 private:
  sketra::bmp::TBmp32Writer FWriter;
};

// A picture's name in the archive: the MD5 of its content and the file's own extension.
QString StoredPictureName(const QByteArray& ABytes, const QString& APath) {
  const QString suffix = QFileInfo(APath).suffix();
  return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex()) +
         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

}  // namespace

bool TSheetArchiveWriter::Open(const QString& AArchiveName) {
  FArchiveName = AArchiveName;
  FFolder = QFileInfo(AArchiveName).absolutePath() + QLatin1Char('/');
  FOk = true;
  FWritten.clear();
  if (!FZip.OpenForWrite(AArchiveName)) {
    qWarning().noquote() << "sheet archive cannot be created:" << AArchiveName << FZip.LastError();
    return false;
  }
  return true;
}

void TSheetArchiveWriter::AddPenStyle(const QString& AJson) {
  FOk = FZip.AddEntry(QLatin1String(TSheetArchiveLayout::kVersionEntry),
                      TSheetArchiveLayout::VersionMarkBytes()) &&
        FOk;
  FOk = FZip.AddEntry(QLatin1String(TSheetArchiveLayout::kPenStyleEntry), sketra::EncodeSystemText(AJson)) &&
        FOk;
}

std::optional<QString> TSheetArchiveWriter::AddPicture(const QString& AFileName, QString* ACopiedTo) {
  QString path = AFileName;
  if (!path.isEmpty() && !QFileInfo(path).isAbsolute()) path = FFolder + path;
  QFile file(path);
  if (!path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    file.close();
    const QString storedName = StoredPictureName(bytes, path);
    const QString storedPath = FFolder + storedName;
    if (ACopiedTo != nullptr && storedPath.compare(path, Qt::CaseInsensitive) != 0) {
      if (!WriteFileAtomically(storedPath, bytes))
        qWarning().noquote() << "picture cannot be copied to" << storedPath;
      else
        *ACopiedTo = storedPath;
    }
    // Pictures of the same content share one entry; a ZIP cannot hold a name twice.
    if (!FWritten.contains(storedName)) FOk = FZip.AddEntry(storedName, bytes) && FOk;
    FWritten.insert(storedName);
    return storedName;
  }
  // Saved without its picture; the JSON keeps the name it had, reduced to a bare name.
  if (!AFileName.isEmpty()) return QFileInfo(AFileName).fileName();
  return std::nullopt;
}

std::optional<QString> TSheetArchiveWriter::SettlePicture(const QString& AFolder, const QString& AFileName) {
  QString path = AFileName;
  if (path.isEmpty()) return std::nullopt;
  if (!QFileInfo(path).isAbsolute()) path = AFolder + path;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  file.close();
  const QString storedPath = AFolder + StoredPictureName(bytes, path);
  if (storedPath.compare(path, Qt::CaseInsensitive) == 0) return std::nullopt;
  if (!WriteFileAtomically(storedPath, bytes)) {
    qWarning().noquote() << "picture cannot be copied to" << storedPath;
    return std::nullopt;
  }
  return storedPath;
}

QString TSheetArchiveWriter::AddVoice(int AIndex, const std::function<bool(const QString& APath)>& ASaveTo) {
  const QString storedName = AudioEntryName(AIndex);
  const QString soundPath = FFolder + storedName;
  QFile::remove(soundPath);
  if (ASaveTo(soundPath)) {
    QFile sound(soundPath);
    if (sound.open(QIODevice::ReadOnly)) FOk = FZip.AddEntry(storedName, sound.readAll()) && FOk;
  }
  QFile::remove(soundPath);
  return storedName;
}

void TSheetArchiveWriter::AddItem(int AIndex, T2DDrawStyte AKind, const QString& AJson,
                                  const std::optional<QString>& AStoredName) {
  QString json = AJson;
  if (AStoredName) {
    // The archive names media by bare file name; the item keeps its full path in memory.
    auto parsed = sketra::json::Parse(json);
    if (parsed && parsed.Value->IsObject()) {
      for (auto& member : parsed.Value->AsObject())
        if (member.first.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
          member.second = TJsonValue::String(*AStoredName);
      json = sketra::json::Write(*parsed.Value);
    }
  }
  FOk = FZip.AddEntry(ItemEntryName(AIndex + 1, AKind), sketra::EncodeSystemText(json)) && FOk;
}

void TSheetArchiveWriter::AddTile(int AIndex, int AWidth, int AHeight, TTileRows ARows) {
  FOk =
      FZip.AddEntry(TileEntryName(AIndex), std::make_unique<TTileEntry>(AWidth, AHeight, std::move(ARows))) &&
      FOk;
}

void TSheetArchiveWriter::AddHeader(const QString& AName, const QByteArray& AData) {
  FOk = FZip.AddEntry(AName, AData) && FOk;
}

bool TSheetArchiveWriter::Close() {
  if (!FOk) {
    qWarning().noquote() << "sheet archive entry could not be added:" << FZip.LastError();
    FZip.Discard();
    return false;
  }
  if (!FZip.Close()) {
    qWarning().noquote() << "sheet archive cannot be written:" << FArchiveName << FZip.LastError();
    return false;
  }
  return true;
}
