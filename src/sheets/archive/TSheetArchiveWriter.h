#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cerrno>
#include <functional>
#include <optional>

#include "records/SketraEnums.h"
#include "sheets/archive/TZipArchive.h"

// Writes a sheet archive from what the sheet hands it: the pen style, the items with their JSON and
// media, and the ink tiles, each in the order the sheet gives them. Entries are written when the
// archive is closed; nothing is left behind when it fails.
class TSheetArchiveWriter {
 public:
  // Fills Width pixels of straight ARGB for row AY (0 = top) of a tile.
  using TTileRows = std::function<void(int AY, quint32* APixels)>;

  TSheetArchiveWriter() = default;
  TSheetArchiveWriter(const TSheetArchiveWriter&) = delete;
  TSheetArchiveWriter& operator=(const TSheetArchiveWriter&) = delete;

  // Starts the archive; media are copied into its folder. False (and logged) when it cannot be made.
  bool Open(const QString& AArchiveName);
  // The folder of the archive, ending with a separator.
  QString Folder() const { return FFolder; }

  // The version mark and the pen style's JSON; they lead every archive.
  void AddPenStyle(const QString& AJson);
  // A picture file, stored under the MD5 of its content so that pictures of the same content share
  // one entry. A relative name is taken in the archive's folder. The result is the name to store in
  // the item: the stored one, or the bare name of a file that could not be read (nothing when
  // AFileName is empty). ACopiedTo receives the path of the copy made in the folder under the stored
  // name, or stays empty when no copy was made; with no ACopiedTo no copy is made.
  std::optional<QString> AddPicture(const QString& AFileName, QString* ACopiedTo, int AItemIndex = -1);
  // What AddPicture does to the folder, before a save: stores the picture file in AFolder (ending with
  // a separator) under the name the archive gives it, a relative name being taken in AFolder. The
  // result is the path of the copy, or nothing when none was needed or the file cannot be read or
  // copied (logged).
  static std::optional<QString> SettlePicture(const QString& AFolder, const QString& AFileName);
  // The sound of the voice note at live index AIndex, which ASaveTo writes to the path it is given;
  // the result is the name to store in the item.
  QString AddVoice(int AIndex, const std::function<bool(const QString& APath)>& ASaveTo);
  // The item at live index AIndex; its file name members become AStoredName when there is one.
  void AddItem(int AIndex, T2DDrawStyte AKind, const QString& AJson,
               const std::optional<QString>& AStoredName);
  // An ink tile, made row by row while the archive is closed: ARows must stay valid until then.
  void AddTile(int AIndex, int AWidth, int AHeight, TTileRows ARows);

  // An entry of the caller's own (a draft's header), stored as given; it must not be named as any
  // other entry of the archive.
  void AddHeader(const QString& AName, const QByteArray& AData);

  // Writes the archive out; false (and logged) when an entry or the archive failed.
  bool Close();
  // The system's error number behind a failed Open or Close, 0 when unknown; EFBIG when the archive
  // was refused for holding more than its reader takes back (see FailReason).
  int LastErrno() const { return FFailReason.isEmpty() ? FZip.LastErrno() : EFBIG; }
  // Why the archive was refused, in words for the user, when it held what the reader would not
  // take back (an item too large, too much altogether); empty for other failures.
  QString FailReason() const { return FFailReason; }

 private:
  // Whether an entry of ASize bytes keeps the archive within what the reader takes back; when not,
  // the archive is refused (AItemIndex names the item it belongs to, -1 for none).
  bool Admit(const QString& AName, qint64 ASize, int AItemIndex);
  void Refuse(const QString& AReason, const QString& ALogLine);

  QString FArchiveName;
  QString FFolder;
  TZipArchive FZip;
  bool FOk = true;
  QString FFailReason;
  qint64 FEntries = 0;
  qint64 FSmallBytes = 0;  // version mark, pen style and item JSON, as the reader counts them
  qint64 FTotalBytes = 0;
  QSet<QString> FWritten;  // stored picture names
};
