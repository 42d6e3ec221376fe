#pragma once

#include <QString>

#include "platform/ipc/TIpcResult.h"

// The per-user folder that holds the message bus's sockets and the instance lock files. Only its
// owner may enter it: anyone who could create files there could pose as an endpoint or hold a lock.
class TRuntimeFolder {
 public:
  // "$XDG_RUNTIME_DIR/sketra" when XDG_RUNTIME_DIR is an absolute path, otherwise "sketra-runtime"
  // in the data root. No trailing slash. Nothing is created.
  static QString DefaultPath();
  // The data root: "$APPDATA/Ostrel Files/" when APPDATA is set, otherwise
  // "$XDG_DATA_HOME/Ostrel Files/" when XDG_DATA_HOME is absolute, else
  // "$HOME/.local/share/Ostrel Files/". Nothing is created.
  static QString DataRoot();

  // Makes the folder (mode 0700, parents as needed) or checks the one that is there. Refused: a
  // relative path, a symbolic link, something other than a folder, a folder of another user. A
  // folder of ours that others may enter is tightened to 0700.
  static TIpcResult Ensure(const QString& APath);
};
