#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "sheets/TSheetSnapshot.h"

class TSketraLayer;

// What a draft was made from: the user, the project and the sheet as the cloud knew it. A draft is
// applied only to the sheet and user it names.
struct TSheetDraftHeader {
  qint32 OstrelID = 0;
  qint32 ProjectID = 0;
  qint32 PaperID = 0;  // 0: the sheet was never uploaded
  QString LocalID;     // names the draft of a sheet that was never uploaded
  qint32 UpdateTime = 0;
  qint32 UploadTime = 0;
  QString PaperName;
  QString Color;
  qint64 SavedAt = 0;  // ms since the epoch, UTC

  QByteArray ToJson() const;
  static std::optional<TSheetDraftHeader> FromJson(const QByteArray& AData);
  // The draft's file name in the drafts folder: "<PaperID>.zip", or "new-<LocalID>.zip".
  QString FileName() const;
};

// A sheet's content copied on the UI thread, cheaply: the items' JSON and media, the ink as shared
// blocks. Writing it (compressing, the disk) may then run on any thread.
class TSheetDraftSnapshot {
 public:
  static std::shared_ptr<const TSheetDraftSnapshot> Take(TSketraLayer& ASheet, TSheetDraftHeader AHeader);

  const TSheetDraftHeader& Header() const { return FHeader; }
  int ItemCount() const { return FContent->ItemCount(); }
  int TileCount() const { return FContent->TileCount(); }
  // Writes the draft archive atomically: a reader sees the old draft or the new one, never a part.
  // False when it could not be written, with the system's error number in AErrno (0 when unknown).
  bool Write(const QString& AFileName, int* AErrno = nullptr) const;

 private:
  TSheetDraftHeader FHeader;
  std::shared_ptr<const TSheetSnapshot> FContent;
};

namespace sketra::drafts {

// The drafts folder of a project folder (ending with a separator).
QString DraftFolder(const QString& AProjectPath);

// The header of a draft file; nothing (with the reason in AWhy) when the file is no readable draft.
std::optional<TSheetDraftHeader> ReadDraftHeader(const QString& AFileName, QString* AWhy);

struct TDraftFile {
  QString FileName;
  TSheetDraftHeader Header;
};
// The drafts of this user and project in AFolder, oldest first. A file that is no draft, or another
// user's or project's, is skipped with a log line.
std::vector<TDraftFile> ListDrafts(const QString& AFolder, qint32 AOstrelID, qint32 AProjectID);

// Whether a draft with AHeader may go into ASheet: the same sheet (by its cloud id, or a sheet never
// uploaded) and the same user, who created it. False with the reason in AWhy.
bool DraftFits(const TSheetDraftHeader& AHeader, const TSketraLayer& ASheet, qint32 AOstrelID, QString* AWhy);

// Empties ASheet and fills it from the draft file, media going to AMediaFolder; the draft stays.
// False (with the reason) when the draft does not fit the sheet or cannot be read.
bool LoadDraft(TSketraLayer& ASheet, const QString& AFileName, const QString& AMediaFolder, qint32 AOstrelID,
               QString* AWhy);

}  // namespace sketra::drafts
