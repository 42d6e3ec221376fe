#ifndef SKETRA_HOST_TCONFIGPATH_H_
#define SKETRA_HOST_TCONFIGPATH_H_

#include <QString>
#include <QtGlobal>

// Per-user data folders written by the program. Every value is recomputed from the environment on each
// request, so a change of APPDATA / XDG_DATA_HOME / HOME takes effect immediately. Folders marked
// "created" are made (with any missing parents) by the request itself; a failure to create one is not
// reported and the path is returned anyway, so callers find out when they try to write.
class TConfigPath {
 public:
  // Computes the data root once so that it exists from the moment the program starts.
  TConfigPath();

  // The program-wide instance.
  static TConfigPath& Instance();

  // Data root: "$APPDATA/Ostrel Files/" when APPDATA is set and non-empty, otherwise
  // "$XDG_DATA_HOME/Ostrel Files/" when XDG_DATA_HOME is an absolute path, else
  // "$HOME/.local/share/Ostrel Files/". Created.
  QString OstrelFilesPath() const;

  // OstrelFilesPath() + "Users/". Created.
  QString UsersPath() const;

  // UsersPath() + userId + "/". The user folder itself is NOT created (UsersPath() still is).
  QString UserPath(qint32 userId) const;

  // UserPath(userId) + "2DProjects/" + projectId + "/". Created, together with the user folder.
  QString ProjectPath(qint32 userId, qint32 projectId) const;

  // OstrelFilesPath() + "Cache/2DProjects/". Created.
  QString PaperCachePath() const;
};

#endif  // SKETRA_HOST_TCONFIGPATH_H_
