#include "host/TConfigPath.h"

#include <QDir>

#include "platform/core/PrivateFiles.h"

namespace {

// `base` + "/" + `name` + "/", without doubling the separator when `base` already ends with one
// (or several). A base of "/" stays the root.
QString SubFolder(const QString& base, const QString& name) {
  QString trimmed = base;
  while (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  return trimmed + QLatin1Char('/') + name + QLatin1Char('/');
}

// The data root, not created.
QString RootFolder() {
  static const QString kFolderName = QStringLiteral("Ostrel Files");
  const QString appData = qEnvironmentVariable("APPDATA");
  if (!appData.isEmpty()) return SubFolder(appData, kFolderName);

  // XDG Base Directory rules: a relative XDG_DATA_HOME is invalid and must be ignored.
  const QString xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdgDataHome)) return SubFolder(xdgDataHome, kFolderName);

  return SubFolder(SubFolder(QDir::homePath(), QStringLiteral(".local/share")), kFolderName);
}

// Makes the folder and its missing parents, for the user alone (0700): it holds the user's unsaved
// work. Folders from the data root down that others could enter are narrowed too; those above the
// root are not the program's. Failure is deliberately ignored: the path is still the right answer,
// and the write that follows reports the real problem.
QString Created(QString folder) {
  sketra::privatefiles::MakePrivatePath(folder, RootFolder());
  return folder;
}

}  // namespace

TConfigPath::TConfigPath() {
  OstrelFilesPath();
}

TConfigPath& TConfigPath::Instance() {
  static TConfigPath instance;
  return instance;
}

QString TConfigPath::OstrelFilesPath() const {
  return Created(RootFolder());
}

QString TConfigPath::UsersPath() const {
  return Created(OstrelFilesPath() + QStringLiteral("Users/"));
}

QString TConfigPath::UserPath(qint32 userId) const {
  return UsersPath() + QString::number(userId) + QLatin1Char('/');
}

QString TConfigPath::ProjectPath(qint32 userId, qint32 projectId) const {
  return Created(UserPath(userId) + QStringLiteral("2DProjects/") + QString::number(projectId) +
                 QLatin1Char('/'));
}

QString TConfigPath::PaperCachePath() const {
  return Created(OstrelFilesPath() + QStringLiteral("Cache/2DProjects/"));
}
