#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/ipc/TIpcMessage.h"
#include "platform/ipc/TIpcResult.h"

// What a broadcast reached.
struct TBroadcastResult {
  TIpcResult Result;     // fails when the folder is unusable or some live endpoint was not reached
  int Delivered = 0;     // endpoints that took the message
  int RemovedStale = 0;  // socket files left by dead processes, removed on the way
  QStringList Failed;    // endpoints that are there but did not take it, with the reason
};

// Sends messages to endpoints of the message bus. Needs no endpoint of its own, so a process that
// only tells another one something (and exits) can use it directly.
//
// An endpoint is a listening SOCK_SEQPACKET socket named "ep-<handle>" in the runtime folder; a
// message is one packet on a connection of its own. Nothing blocks: an endpoint whose queue is full
// is reported as busy, never waited for.
class TMessagePoster {
 public:
  // The socket file of an endpoint; empty for a handle that cannot be one (not positive).
  static QString SocketPath(const QString& AFolder, qint64 AHandle);
  // The handle named by a socket file name ("ep-<handle>"), nullopt for any other name.
  static std::optional<qint64> HandleOfSocketName(const QString& AFileName);

  // Posts to one endpoint. Fails (with the reason) when there is no such endpoint, it is busy, or
  // it belongs to another user.
  static TIpcResult Post(const QString& AFolder, qint64 AHandle, const TIpcMessage& AMessage);

  // Whether an endpoint is there and listening, without sending it anything (it sees a connection
  // that closes at once, which it ignores). A busy endpoint counts as there; one of another user
  // does not. Creates nothing.
  static bool IsListening(const QString& AFolder, qint64 AHandle);
  // The same look, telling "not there" from "could not look": success when it listens (or is busy),
  // else the failure with its system error (EMFILE or ENFILE when this process had no descriptor
  // left to look with, say).
  static TIpcResult CheckListening(const QString& AFolder, qint64 AHandle);

  // Posts to every live endpoint of the folder, the caller's own included. Socket files that no
  // process listens on any more are removed; nothing else in the folder is touched.
  static TBroadcastResult Broadcast(const QString& AFolder, const TIpcMessage& AMessage);
};
