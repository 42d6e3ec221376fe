#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <condition_variable>
#include <mutex>
#include <optional>

// One prepared statement; values are only ever bound, never spliced into the SQL text.
class TStatement {
 public:
  TStatement(sqlite3* ADb, const char* ASql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  TStatement(TStatement&& other) noexcept : FStmt(other.FStmt) { other.FStmt = nullptr; }
  TStatement& operator=(TStatement&&) = delete;

  TStatement& Bind(int AIndex, qint64 AValue);
  TStatement& Bind(int AIndex, const QString& AValue);
  bool Step();  // true while a row is there
  void Run();   // steps to the end
  qint64 Int(int AColumn) const;
  QString Text(int AColumn) const;

 private:
  sqlite3_stmt* FStmt = nullptr;
};

struct TUserRow {
  qint32 ID = 0;
  QString Name;
  QString Nick;
};

struct TProjectRow {
  qint32 ID = 0;
  QString Name;
  qint32 GroupID = 0;
  QString GroupName;
  qint32 ManagerID = 0;
  qint32 CreatorID = 0;
  QString CreatorNick;
  qint32 Created = 0;
  qint32 Updated = 0;
  QString File;  // bare name in the store
  QString FileType;
  QString MD5;
};

// One entry of a project's change feed.
struct TFeedEvent {
  qint64 Seq = 0;
  qint32 SheetID = 0;
  QString Kind;  // "created", "changed", "renamed", "deleted"
};

// What a follower of the feed gets: the events after its sequence number, the number to ask after
// next time, and whether events it never saw were pruned (it must read the whole project again).
struct TFeedPage {
  qint64 Last = 0;
  bool Reload = false;
  QList<TFeedEvent> Events;
};

struct TSheetRow {
  qint32 ID = 0;
  qint32 ProjectID = 0;
  QString Name;
  QString Color;
  qint32 CreatorID = 0;
  QString CreatorNick;
  qint32 UploadTime = 0;
  qint32 UpdateTime = 0;
  QString File;  // bare name in the store; empty before the first upload
};

// The service's database: users, password hashes, token digests, groups, projects, sheets and upload
// slots. Tokens and passwords are never stored as they are: tokens as their SHA-256, passwords as
// salted PBKDF2.
class TServiceDb {
 public:
  explicit TServiceDb(const QString& AFileName);
  ~TServiceDb();
  TServiceDb(const TServiceDb&) = delete;
  TServiceDb& operator=(const TServiceDb&) = delete;

  bool IsOpen() const { return FDb != nullptr; }
  QString LastError() const { return FError; }
  std::mutex& Lock() { return FLock; }
  // Signalled (under Lock) whenever an event joins a feed, and when the service stops.
  std::condition_variable& FeedChanged() { return FFeedChanged; }
  // How many events each project's feed keeps; older ones are pruned.
  void SetFeedSize(int ASize) { FFeedSize = ASize; }

  qint32 AddUser(const QString& AName, const QString& ANick, const QString& APassword);
  std::optional<TUserRow> FindUser(const QString& AName);
  std::optional<TUserRow> UserByID(qint32 AID);
  // A user's salt and hash, read under the lock; checking a password against it needs no lock.
  struct TPasswordRecord {
    QString Salt;
    QString Hash;
  };
  std::optional<TPasswordRecord> PasswordRecord(qint32 AUserID);
  static bool CheckPassword(const TPasswordRecord& ARecord, const QString& APassword);
  // A new random token for the user; only its digest is kept.
  QString IssueToken(qint32 AUserID);
  std::optional<qint32> UserOfToken(const QString& AToken);
  void RevokeToken(const QString& AToken);

  qint32 AddGroup(const QString& AName, qint32 AManagerID);
  std::optional<qint32> FindGroup(const QString& AName);
  void AddMember(qint32 AGroupID, qint32 AUserID);
  bool IsMember(qint32 AGroupID, qint32 AUserID);

  qint32 AddProject(const QString& AName, qint32 AGroupID, qint32 ACreatorID, const QString& AFile,
                    const QString& AFileType, const QString& AMD5);
  std::optional<TProjectRow> Project(qint32 AID);

  // Each change of a sheet goes into its project's feed in the same transaction.
  qint32 AddSheet(qint32 AProjectID, const QString& AName, const QString& AColor, qint32 ACreatorID);
  std::optional<TSheetRow> Sheet(qint32 AID);
  QList<TSheetRow> Sheets(qint32 AProjectID);
  void RenameSheet(qint32 AID, const QString& AName, const QString& AColor);
  void DeleteSheet(qint32 AID);

  // The project's feed after AAfter (at most AMax events, oldest first). AAfter below 0: nothing
  // but the current number. A number older than what was pruned, or newer than any event (another
  // database's), asks for a reload.
  TFeedPage Feed(qint32 AProjectID, qint64 AAfter, int AMax);

  QString AddUploadSlot(qint32 ASheetID, qint32 AUserID, const QString& AMD5);
  struct TSlot {
    qint32 SheetID = 0;
    qint32 UserID = 0;
    QString MD5;
    QString File;
  };
  std::optional<TSlot> Slot(const QString& AKey);
  // Gives the slot its uploaded file; returns the file it had before, for removal (empty when it
  // had none, or when a sheet uses it).
  QString FillSlot(const QString& AKey, const QString& AFile);
  // In one transaction: makes the newest filled slot of the sheet by the user that is newer than the sheet's
  // current file the sheet's file. Older filled slots are used up; their files are listed in Dropped for
  // removal, together with the sheet's previous file. File is the sheet's file afterwards (empty
  // when it has none), so finishing again answers the same.
  struct TFinished {
    QString File;
    QStringList Dropped;
  };
  TFinished FinishUpload(qint32 ASheetID, qint32 AUserID);
  // Removes unused slots created before ABefore; returns their files for removal, never a file that
  // a sheet uses. All in one transaction.
  QStringList ExpireSlots(qint32 ABefore);

  // Creates the store folder readable by its owner only (its parents as usual); an existing folder
  // is left as it is.
  static bool MakeStoreFolder(const QString& AFolder);

  static QString RandomHex(int ABytes);
  static qint32 Now();

 private:
  sqlite3* FDb = nullptr;
  QString FError;
  std::mutex FLock;
  std::condition_variable FFeedChanged;
  int FFeedSize = 1000;

  // Called inside the transaction of the change.
  void AddEvent(qint32 AProjectID, qint32 ASheetID, const char* AKind);
};
