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
  FFailReason.clear();
  FEntries = 0;
  FSmallBytes = 0;
  FTotalBytes = 0;
  FWritten.clear();
  if (!FZip.OpenForWrite(AArchiveName)) {
    qWarning().noquote() << "sheet archive cannot be created:" << AArchiveName << FZip.LastError();
    return false;
  }
  return true;
}

void TSheetArchiveWriter::Refuse(const QString& AReason, const QString& ALogLine) {
  qWarning().noquote() << "sheet archive" << FArchiveName << "refused:" << ALogLine;
  if (FFailReason.isEmpty()) FFailReason = AReason;
  FOk = false;
}

bool TSheetArchiveWriter::Admit(const QString& AName, qint64 ASize, int AItemIndex) {
  // What the reader would skip must never be stored in its place: the save fails instead, and the
  // sheet keeps its changes. Once refused, the archive is dropped whole; nothing more goes in.
  if (!FFailReason.isEmpty()) return false;
  const QString tooLarge = AItemIndex >= 0 ? QStringLiteral("第%1个标注太大，无法保存").arg(AItemIndex + 1)
                                           : QStringLiteral("硫酸纸的内容太多，无法保存");
  const QString tooMuch = QStringLiteral("硫酸纸上的标注太多，无法保存");
  const TSheetArchiveEntry entry = TSheetArchiveLayout::Classify(AName);
  // A tile's bound is the sheet's tile edge, which its snapshot already keeps to.
  if (entry.Kind != TSheetArchiveEntry::TKind::Tile && ASize > TSheetArchiveLayout::MaxEntrySize(entry, 0)) {
    Refuse(tooLarge, QStringLiteral("%1 would take %2 bytes, more than the %3 the reader takes")
                         .arg(AName)
                         .arg(ASize)
                         .arg(TSheetArchiveLayout::MaxEntrySize(entry, 0)));
    return false;
  }
  FTotalBytes += ASize;
  if (entry.IsSmall()) FSmallBytes += ASize;
  ++FEntries;
  if (FEntries > TSheetArchiveLayout::kMaxEntries) {
    Refuse(tooMuch, QStringLiteral("more than %1 entries").arg(TSheetArchiveLayout::kMaxEntries));
    return false;
  }
  if (FSmallBytes > TSheetArchiveLayout::kMaxSmallTotal) {
    Refuse(tooMuch, QStringLiteral("its JSON would pass the %1 bytes the reader holds")
                        .arg(TSheetArchiveLayout::kMaxSmallTotal));
    return false;
  }
  if (FTotalBytes > TSheetArchiveLayout::kMaxTotalExtracted) {
    Refuse(tooLarge, QStringLiteral("its entries would pass the %1 bytes the reader takes out")
                         .arg(TSheetArchiveLayout::kMaxTotalExtracted));
    return false;
  }
  return true;
}

void TSheetArchiveWriter::AddPenStyle(const QString& AJson) {
  const QByteArray version = TSheetArchiveLayout::VersionMarkBytes();
  FOk = Admit(QLatin1String(TSheetArchiveLayout::kVersionEntry), version.size(), -1) &&
        FZip.AddEntry(QLatin1String(TSheetArchiveLayout::kVersionEntry), version) && FOk;
  const QByteArray style = sketra::EncodeSystemText(AJson);
  FOk = Admit(QLatin1String(TSheetArchiveLayout::kPenStyleEntry), style.size(), -1) &&
        FZip.AddEntry(QLatin1String(TSheetArchiveLayout::kPenStyleEntry), style) && FOk;
}

std::optional<QString> TSheetArchiveWriter::AddPicture(const QString& AFileName, QString* ACopiedTo,
                                                       int AItemIndex) {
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
    if (!FWritten.contains(storedName))
      FOk = Admit(storedName, bytes.size(), AItemIndex) && FZip.AddEntry(storedName, bytes) && FOk;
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
    if (sound.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = sound.readAll();
      FOk = Admit(storedName, bytes.size(), AIndex) && FZip.AddEntry(storedName, bytes) && FOk;
    }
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
  const QString name = ItemEntryName(AIndex + 1, AKind);
  const QByteArray bytes = sketra::EncodeSystemText(json);
  FOk = Admit(name, bytes.size(), AIndex) && FZip.AddEntry(name, bytes) && FOk;
}

void TSheetArchiveWriter::AddTile(int AIndex, int AWidth, int AHeight, TTileRows ARows) {
  auto tile = std::make_unique<TTileEntry>(AWidth, AHeight, std::move(ARows));
  FOk = Admit(TileEntryName(AIndex), tile->Size(), -1) &&
        FZip.AddEntry(TileEntryName(AIndex), std::move(tile)) && FOk;
}

void TSheetArchiveWriter::AddHeader(const QString& AName, const QByteArray& AData) {
  FOk = Admit(AName, AData.size(), -1) && FZip.AddEntry(AName, AData) && FOk;
}

bool TSheetArchiveWriter::Close() {
  if (!FOk) {
    // A refusal was logged with its reason.
    if (FFailReason.isEmpty())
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
