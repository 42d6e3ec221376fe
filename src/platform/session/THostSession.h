#pragma once

#include <QString>
#include <optional>

// The session the host client publishes for the programs it starts: who is signed in, with which
// token, against which cloud service. It lives in a file only its owner can read (0600) inside a
// folder only its owner can enter (0700); a file or folder with looser rights, or owned by someone
// else, is refused.
struct THostSession {
  QString Server;  // base address of the cloud service
  qint32 UserID = 0;
  QString NickName;
  QString Token;
  qint64 MsgEndpoint = 0;  // the host's message endpoint

  // The session file: $SKETRA_SESSION_FILE when set, otherwise "session" in DefaultFolder().
  static QString FileName();
  // $XDG_RUNTIME_DIR/sketra-host/ when that variable is set, else /tmp/sketra-host-<uid>/.
  static QString DefaultFolder();

  // Reads and checks the file; nullopt (with the reason in AError) when it is missing or refused.
  static std::optional<THostSession> Load(const QString& AFileName, QString* AError = nullptr);
  static std::optional<THostSession> Load(QString* AError = nullptr) { return Load(FileName(), AError); }

  // Writes the file with mode 0600, making its folder with mode 0700 when missing. The file is
  // replaced as a whole, never left half written.
  bool Save(const QString& AFileName, QString* AError = nullptr) const;
};
