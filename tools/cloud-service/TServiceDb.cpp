#include "tools/cloud-service/TServiceDb.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>

#include "tools/cloud-service/ServiceFaults.h"

namespace {

const char* const kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, nick TEXT NOT NULL, salt TEXT NOT NULL, pwhash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS groups_(
  id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, manager_id INTEGER NOT NULL REFERENCES users(id));
CREATE TABLE IF NOT EXISTS members(
  group_id INTEGER NOT NULL REFERENCES groups_(id), user_id INTEGER NOT NULL REFERENCES users(id),
  PRIMARY KEY(group_id, user_id));
CREATE TABLE IF NOT EXISTS projects(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, group_id INTEGER NOT NULL REFERENCES groups_(id),
  creator_id INTEGER NOT NULL REFERENCES users(id), created INTEGER NOT NULL, updated INTEGER NOT NULL,
  file TEXT NOT NULL, file_type TEXT NOT NULL, md5 TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sheets(
  id INTEGER PRIMARY KEY, project_id INTEGER NOT NULL REFERENCES projects(id), name TEXT NOT NULL,
  color TEXT NOT NULL, creator_id INTEGER NOT NULL REFERENCES users(id), upload_time INTEGER NOT NULL DEFAULT 0,
  update_time INTEGER NOT NULL, file TEXT NOT NULL DEFAULT '', deleted INTEGER NOT NULL DEFAULT 0,
  file_slot INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS slots(
  key TEXT PRIMARY KEY, sheet_id INTEGER NOT NULL, user_id INTEGER NOT NULL, md5 TEXT NOT NULL,
  file TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS events(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, sheet_id INTEGER NOT NULL,
  kind TEXT NOT NULL, created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_project ON events(project_id, seq);
CREATE TABLE IF NOT EXISTS event_floor(
  project_id INTEGER PRIMARY KEY, pruned_through INTEGER NOT NULL);
)sql";

QString PasswordHash(const QString& password, const QString& salt) {
  const QByteArray pw = password.toUtf8();
  const QByteArray s = salt.toLatin1();
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                    reinterpret_cast<const unsigned char*>(s.constData()), static_cast<int>(s.size()), 100000,
                    EVP_sha256(), sizeof out, out);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

QString TokenDigest(const QString& token) {
  return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Changes that belong together: all of them are kept, or (on an error, or when the process dies
// before the commit) none.
class TTransaction {
 public:
  explicit TTransaction(sqlite3* ADb) : FDb(ADb) { Exec("BEGIN IMMEDIATE"); }
  ~TTransaction() {
    if (!FCommitted) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Commit() {
    Exec("COMMIT");
    FCommitted = true;
  }

 private:
  void Exec(const char* ASql) {
    if (sqlite3_exec(FDb, ASql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQL failed: ") + sqlite3_errmsg(FDb));
  }

  sqlite3* FDb;
  bool FCommitted = false;
};

// A file some sheet row names is that sheet's archive: never handed out for removal.
bool SheetUses(sqlite3* ADb, const QString& AFile) {
  TStatement s(ADb, "SELECT 1 FROM sheets WHERE file = ? LIMIT 1");
  s.Bind(1, AFile);
  return s.Step();
}

}  // namespace

TStatement::TStatement(sqlite3* ADb, const char* ASql) {
  if (sqlite3_prepare_v2(ADb, ASql, -1, &FStmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("SQL cannot be prepared: ") + sqlite3_errmsg(ADb));
  }
}

TStatement::~TStatement() {
  sqlite3_finalize(FStmt);
}

TStatement& TStatement::Bind(int AIndex, qint64 AValue) {
  sqlite3_bind_int64(FStmt, AIndex, AValue);
  return *this;
}

TStatement& TStatement::Bind(int AIndex, const QString& AValue) {
  const QByteArray utf8 = AValue.toUtf8();
  sqlite3_bind_text(FStmt, AIndex, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  return *this;
}

bool TStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw std::runtime_error(std::string("SQL failed: ") + sqlite3_errmsg(sqlite3_db_handle(FStmt)));
}

void TStatement::Run() {
  while (Step()) {
  }
}

qint64 TStatement::Int(int AColumn) const {
  return sqlite3_column_int64(FStmt, AColumn);
}

QString TStatement::Text(int AColumn) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColumn));
  return text == nullptr ? QString() : QString::fromUtf8(text, sqlite3_column_bytes(FStmt, AColumn));
}

TServiceDb::TServiceDb(const QString& AFileName) {
  // The database holds password hashes and token digests: it is created readable by its owner only
  // (SQLite gives its journal the same rights).
  const QByteArray path = QFile::encodeName(AFileName);
  if (const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
    ::close(fd);
  if (sqlite3_open_v2(QFile::encodeName(AFileName).constData(), &FDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    FError = FDb != nullptr ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QStringLiteral("out of memory");
    sqlite3_close(FDb);
    FDb = nullptr;
    return;
  }
  sqlite3_busy_timeout(FDb, 5000);
  char* message = nullptr;
  if (sqlite3_exec(FDb, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    FError = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(FDb);
    FDb = nullptr;
    return;
  }
  // Databases made before sheets knew the upload their file came from.
  TStatement columns(FDb, "SELECT 1 FROM pragma_table_info('sheets') WHERE name = 'file_slot'");
  if (!columns.Step())
    TStatement(FDb, "ALTER TABLE sheets ADD COLUMN file_slot INTEGER NOT NULL DEFAULT 0").Run();
}

TServiceDb::~TServiceDb() {
  sqlite3_close(FDb);
}

bool TServiceDb::MakeStoreFolder(const QString& AFolder) {
  const QString clean = QDir::cleanPath(QDir(AFolder).absolutePath());
  if (QFileInfo(clean).isDir()) return true;
  if (!QDir().mkpath(QFileInfo(clean).path())) return false;
  return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

QString TServiceDb::RandomHex(int ABytes) {
  QByteArray bytes(ABytes, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return QString::fromLatin1(bytes.toHex());
}

qint32 TServiceDb::Now() {
  return static_cast<qint32>(QDateTime::currentSecsSinceEpoch() + ServiceClockOffset());
}

qint32 TServiceDb::AddUser(const QString& AName, const QString& ANick, const QString& APassword) {
  const QString salt = RandomHex(16);
  TStatement s(FDb, "INSERT INTO users(name, nick, salt, pwhash) VALUES(?, ?, ?, ?)");
  s.Bind(1, AName).Bind(2, ANick).Bind(3, salt).Bind(4, PasswordHash(APassword, salt)).Run();
  return static_cast<qint32>(sqlite3_last_insert_rowid(FDb));
}

std::optional<TUserRow> TServiceDb::FindUser(const QString& AName) {
  TStatement s(FDb, "SELECT id, name, nick FROM users WHERE name = ?");
  s.Bind(1, AName);
  if (!s.Step()) return std::nullopt;
  return TUserRow{static_cast<qint32>(s.Int(0)), s.Text(1), s.Text(2)};
}

std::optional<TUserRow> TServiceDb::UserByID(qint32 AID) {
  TStatement s(FDb, "SELECT id, name, nick FROM users WHERE id = ?");
  s.Bind(1, AID);
  if (!s.Step()) return std::nullopt;
  return TUserRow{static_cast<qint32>(s.Int(0)), s.Text(1), s.Text(2)};
}

std::optional<TServiceDb::TPasswordRecord> TServiceDb::PasswordRecord(qint32 AUserID) {
  TStatement s(FDb, "SELECT salt, pwhash FROM users WHERE id = ?");
  s.Bind(1, AUserID);
  if (!s.Step()) return std::nullopt;
  return TPasswordRecord{s.Text(0), s.Text(1)};
}

bool TServiceDb::CheckPassword(const TPasswordRecord& ARecord, const QString& APassword) {
  const QByteArray want = ARecord.Hash.toLatin1();
  const QByteArray got = PasswordHash(APassword, ARecord.Salt).toLatin1();
  // Compare in constant time.
  if (want.size() != got.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
  return diff == 0;
}

QString TServiceDb::IssueToken(qint32 AUserID) {
  const QString token = RandomHex(32);
  TStatement s(FDb, "INSERT INTO tokens(digest, user_id, created) VALUES(?, ?, ?)");
  s.Bind(1, TokenDigest(token)).Bind(2, AUserID).Bind(3, Now()).Run();
  return token;
}

std::optional<qint32> TServiceDb::UserOfToken(const QString& AToken) {
  if (AToken.isEmpty()) return std::nullopt;
  TStatement s(FDb, "SELECT user_id FROM tokens WHERE digest = ?");
  s.Bind(1, TokenDigest(AToken));
  if (!s.Step()) return std::nullopt;
  return static_cast<qint32>(s.Int(0));
}

void TServiceDb::RevokeToken(const QString& AToken) {
  TStatement s(FDb, "DELETE FROM tokens WHERE digest = ?");
  s.Bind(1, TokenDigest(AToken)).Run();
}

qint32 TServiceDb::AddGroup(const QString& AName, qint32 AManagerID) {
  TStatement s(FDb, "INSERT INTO groups_(name, manager_id) VALUES(?, ?)");
  s.Bind(1, AName).Bind(2, AManagerID).Run();
  const auto id = static_cast<qint32>(sqlite3_last_insert_rowid(FDb));
  AddMember(id, AManagerID);
  return id;
}

std::optional<qint32> TServiceDb::FindGroup(const QString& AName) {
  TStatement s(FDb, "SELECT id FROM groups_ WHERE name = ?");
  s.Bind(1, AName);
  if (!s.Step()) return std::nullopt;
  return static_cast<qint32>(s.Int(0));
}

void TServiceDb::AddMember(qint32 AGroupID, qint32 AUserID) {
  TStatement s(FDb, "INSERT OR IGNORE INTO members(group_id, user_id) VALUES(?, ?)");
  s.Bind(1, AGroupID).Bind(2, AUserID).Run();
}

bool TServiceDb::IsMember(qint32 AGroupID, qint32 AUserID) {
  TStatement s(FDb, "SELECT 1 FROM members WHERE group_id = ? AND user_id = ?");
  s.Bind(1, AGroupID).Bind(2, AUserID);
  return s.Step();
}

qint32 TServiceDb::AddProject(const QString& AName, qint32 AGroupID, qint32 ACreatorID, const QString& AFile,
                              const QString& AFileType, const QString& AMD5) {
  TStatement s(FDb,
               "INSERT INTO projects(name, group_id, creator_id, created, updated, file, file_type, md5) "
               "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  s.Bind(1, AName).Bind(2, AGroupID).Bind(3, ACreatorID).Bind(4, Now()).Bind(5, Now());
  s.Bind(6, AFile).Bind(7, AFileType).Bind(8, AMD5).Run();
  return static_cast<qint32>(sqlite3_last_insert_rowid(FDb));
}

std::optional<TProjectRow> TServiceDb::Project(qint32 AID) {
  TStatement s(
      FDb,
      "SELECT p.id, p.name, p.group_id, g.name, g.manager_id, p.creator_id, u.nick, p.created, p.updated, "
      "p.file, p.file_type, p.md5 FROM projects p JOIN groups_ g ON g.id = p.group_id "
      "JOIN users u ON u.id = p.creator_id WHERE p.id = ?");
  s.Bind(1, AID);
  if (!s.Step()) return std::nullopt;
  TProjectRow r;
  r.ID = static_cast<qint32>(s.Int(0));
  r.Name = s.Text(1);
  r.GroupID = static_cast<qint32>(s.Int(2));
  r.GroupName = s.Text(3);
  r.ManagerID = static_cast<qint32>(s.Int(4));
  r.CreatorID = static_cast<qint32>(s.Int(5));
  r.CreatorNick = s.Text(6);
  r.Created = static_cast<qint32>(s.Int(7));
  r.Updated = static_cast<qint32>(s.Int(8));
  r.File = s.Text(9);
  r.FileType = s.Text(10);
  r.MD5 = s.Text(11);
  return r;
}

qint32 TServiceDb::AddSheet(qint32 AProjectID, const QString& AName, const QString& AColor,
                            qint32 ACreatorID) {
  TTransaction t(FDb);
  TStatement s(FDb,
               "INSERT INTO sheets(project_id, name, color, creator_id, update_time) VALUES(?, ?, ?, ?, ?)");
  s.Bind(1, AProjectID).Bind(2, AName).Bind(3, AColor).Bind(4, ACreatorID).Bind(5, Now()).Run();
  const auto id = static_cast<qint32>(sqlite3_last_insert_rowid(FDb));
  AddEvent(AProjectID, id, "created");
  t.Commit();
  return id;
}

void TServiceDb::AddEvent(qint32 AProjectID, qint32 ASheetID, const char* AKind) {
  TStatement add(FDb, "INSERT INTO events(project_id, sheet_id, kind, created) VALUES(?, ?, ?, ?)");
  add.Bind(1, AProjectID).Bind(2, ASheetID).Bind(3, QString::fromLatin1(AKind)).Bind(4, Now()).Run();
  // The feed keeps the newest FFeedSize events of the project; the number of the newest one pruned
  // tells a follower that fell behind that it missed some.
  TStatement edge(FDb, "SELECT seq FROM events WHERE project_id = ? ORDER BY seq DESC LIMIT 1 OFFSET ?");
  edge.Bind(1, AProjectID).Bind(2, FFeedSize);
  if (edge.Step()) {
    const qint64 pruned = edge.Int(0);
    TStatement floor(FDb,
                     "INSERT INTO event_floor(project_id, pruned_through) VALUES(?, ?) "
                     "ON CONFLICT(project_id) DO UPDATE SET pruned_through = MAX(pruned_through, "
                     "excluded.pruned_through)");
    floor.Bind(1, AProjectID).Bind(2, pruned).Run();
    TStatement drop(FDb, "DELETE FROM events WHERE project_id = ? AND seq <= ?");
    drop.Bind(1, AProjectID).Bind(2, pruned).Run();
  }
  // Followers wake once the change is committed and the lock is given up.
  FFeedChanged.notify_all();
}

TFeedPage TServiceDb::Feed(qint32 AProjectID, qint64 AAfter, int AMax) {
  TFeedPage page;
  TStatement floor(FDb, "SELECT pruned_through FROM event_floor WHERE project_id = ?");
  floor.Bind(1, AProjectID);
  const qint64 pruned = floor.Step() ? floor.Int(0) : 0;
  TStatement last(FDb, "SELECT MAX(seq) FROM events WHERE project_id = ?");
  last.Bind(1, AProjectID);
  page.Last = std::max(pruned, last.Step() ? last.Int(0) : 0);
  if (AAfter < 0) return page;
  if (AAfter < pruned || AAfter > page.Last) {
    page.Reload = true;
    return page;
  }
  TStatement s(
      FDb, "SELECT seq, sheet_id, kind FROM events WHERE project_id = ? AND seq > ? ORDER BY seq LIMIT ?");
  s.Bind(1, AProjectID).Bind(2, AAfter).Bind(3, AMax);
  while (s.Step()) page.Events.append(TFeedEvent{s.Int(0), static_cast<qint32>(s.Int(1)), s.Text(2)});
  // A page that does not reach the newest event leaves the caller at its own last one.
  if (!page.Events.isEmpty()) page.Last = page.Events.last().Seq;
  return page;
}

namespace {
const char* const kSheetColumns =
    "SELECT s.id, s.project_id, s.name, s.color, s.creator_id, u.nick, s.upload_time, s.update_time, s.file "
    "FROM sheets s JOIN users u ON u.id = s.creator_id ";

TSheetRow ReadSheet(const TStatement& s) {
  TSheetRow r;
  r.ID = static_cast<qint32>(s.Int(0));
  r.ProjectID = static_cast<qint32>(s.Int(1));
  r.Name = s.Text(2);
  r.Color = s.Text(3);
  r.CreatorID = static_cast<qint32>(s.Int(4));
  r.CreatorNick = s.Text(5);
  r.UploadTime = static_cast<qint32>(s.Int(6));
  r.UpdateTime = static_cast<qint32>(s.Int(7));
  r.File = s.Text(8);
  return r;
}
}  // namespace

std::optional<TSheetRow> TServiceDb::Sheet(qint32 AID) {
  TStatement s(FDb, (std::string(kSheetColumns) + "WHERE s.id = ? AND s.deleted = 0").c_str());
  s.Bind(1, AID);
  if (!s.Step()) return std::nullopt;
  return ReadSheet(s);
}

QList<TSheetRow> TServiceDb::Sheets(qint32 AProjectID) {
  TStatement s(
      FDb, (std::string(kSheetColumns) + "WHERE s.project_id = ? AND s.deleted = 0 ORDER BY s.id").c_str());
  s.Bind(1, AProjectID);
  QList<TSheetRow> out;
  while (s.Step()) out.append(ReadSheet(s));
  return out;
}

void TServiceDb::RenameSheet(qint32 AID, const QString& AName, const QString& AColor) {
  TTransaction t(FDb);
  TStatement was(FDb, "SELECT project_id, name FROM sheets WHERE id = ?");
  was.Bind(1, AID);
  if (!was.Step()) return;
  const auto project = static_cast<qint32>(was.Int(0));
  const bool renamed = was.Text(1) != AName;
  TStatement s(FDb, "UPDATE sheets SET name = ?, color = ?, update_time = ? WHERE id = ?");
  s.Bind(1, AName).Bind(2, AColor).Bind(3, Now()).Bind(4, AID).Run();
  AddEvent(project, AID, renamed ? "renamed" : "changed");
  t.Commit();
}

void TServiceDb::DeleteSheet(qint32 AID) {
  TTransaction t(FDb);
  TStatement was(FDb, "SELECT project_id FROM sheets WHERE id = ? AND deleted = 0");
  was.Bind(1, AID);
  if (!was.Step()) return;
  const auto project = static_cast<qint32>(was.Int(0));
  TStatement s(FDb, "UPDATE sheets SET deleted = 1, update_time = ? WHERE id = ?");
  s.Bind(1, Now()).Bind(2, AID).Run();
  AddEvent(project, AID, "deleted");
  t.Commit();
}

QString TServiceDb::AddUploadSlot(qint32 ASheetID, qint32 AUserID, const QString& AMD5) {
  const QString key = RandomHex(16);
  TStatement s(FDb, "INSERT INTO slots(key, sheet_id, user_id, md5, created) VALUES(?, ?, ?, ?, ?)");
  s.Bind(1, key).Bind(2, ASheetID).Bind(3, AUserID).Bind(4, AMD5.toLower()).Bind(5, Now()).Run();
  return key;
}

std::optional<TServiceDb::TSlot> TServiceDb::Slot(const QString& AKey) {
  TStatement s(FDb, "SELECT sheet_id, user_id, md5, file FROM slots WHERE key = ? AND used = 0");
  s.Bind(1, AKey);
  if (!s.Step()) return std::nullopt;
  return TSlot{static_cast<qint32>(s.Int(0)), static_cast<qint32>(s.Int(1)), s.Text(2), s.Text(3)};
}

QString TServiceDb::FillSlot(const QString& AKey, const QString& AFile) {
  TTransaction t(FDb);
  TStatement was(FDb, "SELECT file FROM slots WHERE key = ?");
  was.Bind(1, AKey);
  const QString previous = was.Step() ? was.Text(0) : QString();
  TStatement s(FDb, "UPDATE slots SET file = ? WHERE key = ?");
  s.Bind(1, AFile).Bind(2, AKey).Run();
  const bool keep = previous.isEmpty() || SheetUses(FDb, previous);
  t.Commit();
  return keep ? QString() : previous;
}

TServiceDb::TFinished TServiceDb::FinishUpload(qint32 ASheetID, qint32 AUserID) {
  TFinished out;
  // The sheet's new file and its slot used up change together: a slot left unused would expire and
  // take the sheet's file with it.
  TTransaction t(FDb);
  TStatement cur(FDb, "SELECT file, file_slot, project_id FROM sheets WHERE id = ?");
  cur.Bind(1, ASheetID);
  if (!cur.Step()) return out;  // rolled back: nothing changed
  out.File = cur.Text(0);
  const qint64 current = cur.Int(1);
  const auto project = static_cast<qint32>(cur.Int(2));
  ServiceFault("finish:begun");

  TStatement s(FDb,
               "SELECT rowid, file FROM slots WHERE sheet_id = ? AND user_id = ? AND used = 0 AND file <> '' "
               "AND rowid > ? ORDER BY rowid DESC LIMIT 1");
  s.Bind(1, ASheetID).Bind(2, AUserID).Bind(3, current);
  qint64 newest = current;
  if (s.Step()) {
    newest = s.Int(0);
    if (!out.File.isEmpty()) out.Dropped.append(out.File);
    out.File = s.Text(1);
    TStatement u(FDb,
                 "UPDATE sheets SET file = ?, file_slot = ?, update_time = ?, "
                 "upload_time = CASE WHEN upload_time = 0 THEN ? ELSE upload_time END WHERE id = ?");
    u.Bind(1, out.File).Bind(2, newest).Bind(3, Now()).Bind(4, Now()).Bind(5, ASheetID).Run();
    ServiceFault("finish:sheet-set");
    TStatement used(FDb, "UPDATE slots SET used = 1 WHERE rowid = ?");
    used.Bind(1, newest).Run();
    AddEvent(project, ASheetID, "changed");
    ServiceFault("finish:slot-used");
  }
  // Uploads older than the sheet's file can never become it: drop them now.
  TStatement old(FDb, "SELECT rowid, file FROM slots WHERE sheet_id = ? AND used = 0 AND rowid < ?");
  old.Bind(1, ASheetID).Bind(2, newest);
  QList<qint64> rows;
  while (old.Step()) {
    rows.append(old.Int(0));
    if (!old.Text(1).isEmpty()) out.Dropped.append(old.Text(1));
  }
  for (qint64 row : rows) {
    TStatement d(FDb, "DELETE FROM slots WHERE rowid = ?");
    d.Bind(1, row).Run();
  }
  ServiceFault("finish:old-dropped");
  t.Commit();
  return out;
}

QStringList TServiceDb::ExpireSlots(qint32 ABefore) {
  QStringList files;
  TTransaction t(FDb);
  ServiceFault("expire:begun");
  TStatement s(FDb, "SELECT rowid, file FROM slots WHERE used = 0 AND created < ?");
  s.Bind(1, ABefore);
  QList<qint64> expired, finished;
  while (s.Step()) {
    const QString file = s.Text(1);
    // A slot whose file a sheet already has was finished by a run that stopped before it could say
    // so: it is used up, never removed.
    if (!file.isEmpty() && SheetUses(FDb, file)) {
      finished.append(s.Int(0));
      continue;
    }
    expired.append(s.Int(0));
    if (!file.isEmpty()) files.append(file);
  }
  ServiceFault("expire:selected");
  for (qint64 row : finished) TStatement(FDb, "UPDATE slots SET used = 1 WHERE rowid = ?").Bind(1, row).Run();
  for (qint64 row : expired) TStatement(FDb, "DELETE FROM slots WHERE rowid = ?").Bind(1, row).Run();
  ServiceFault("expire:deleted");
  t.Commit();
  return files;
}
