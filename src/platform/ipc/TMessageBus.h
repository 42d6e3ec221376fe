#pragma once

#include <sys/types.h>

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ipc/TIpcMessage.h"
#include "platform/ipc/TIpcResult.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TUniqueFd.h"

class QSocketNotifier;
class QTimer;

// How much of this process a message bus endpoint lets its peers hold.
struct TMessageBusLimits {
  // Open connections at most; a new one beyond it closes the one idle the longest.
  int MaxConnections = 64;
  // A connection that brings no complete message for this long is closed. A poster connects,
  // sends and closes at once, so only a stuck or hostile peer ever reaches it.
  int IdleTimeoutMs = 5000;
  // After a failed accept, listening rests this long, doubled on each failure in a row up to
  // AcceptPauseMaxMs.
  int AcceptPauseMs = 250;
  int AcceptPauseMaxMs = 2000;
};

// This process's endpoint of the message bus: a listening Unix socket in the runtime folder, known
// to other processes by its handle. Messages are delivered on the thread that opened it (the UI
// thread), through OnMessage, in the order they arrived; each sender's messages keep the order in
// which it posted them.
//
// Every connecting process is checked: one of another user is refused and logged (its pid and uid
// only), and a packet that is not exactly one message frame is dropped and logged.
//
// A peer of our own user may still hold connections open and send nothing; such connections are
// bounded in number and in idle time, so they can never use up this process's descriptors, and a
// failing accept (no descriptor left, for whatever reason) pauses listening for a while instead of
// retrying at once.
class TMessageBus {
 public:
  using TOnMessage = std::function<void(const TIpcMessage& AMessage)>;
  using TOnPeerRefused = std::function<void(pid_t APid, uid_t AUid)>;

  using TLimits = TMessageBusLimits;

  // Opens an endpoint in AFolder (made private, or refused; see TRuntimeFolder::Ensure). nullptr
  // with the reason in AResult when it cannot be opened.
  static std::unique_ptr<TMessageBus> Open(const QString& AFolder, TIpcResult* AResult = nullptr,
                                           const TLimits& ALimits = TLimits());
  ~TMessageBus();

  // Callbacks hold `this` of their owner in practice, and the notifiers point at this object, so an
  // endpoint stays where it was opened.
  TMessageBus(const TMessageBus&) = delete;
  TMessageBus& operator=(const TMessageBus&) = delete;

  // Positive; identifies this endpoint to other processes: (process id << 16) | a per-process counter.
  qint64 Handle() const { return FHandle; }
  const QString& Folder() const { return FFolder; }
  QString SocketPath() const { return TMessagePoster::SocketPath(FFolder, FHandle); }
  // Connections open right now.
  int ConnectionCount() const;

  TIpcResult Post(qint64 AHandle, const TIpcMessage& AMessage) const {
    return TMessagePoster::Post(FFolder, AHandle, AMessage);
  }
  TBroadcastResult Broadcast(const TIpcMessage& AMessage) const {
    return TMessagePoster::Broadcast(FFolder, AMessage);
  }

  // Called on the owning thread. Either may destroy the endpoint.
  TOnMessage OnMessage;
  TOnPeerRefused OnPeerRefused;

 private:
  struct TConnection;
  struct TEvent {
    bool Refused = false;
    TIpcMessage Message;
    pid_t Pid = 0;
    uid_t Uid = 0;
  };

  TMessageBus() = default;
  void ListenReady();
  void ConnectionReady(TConnection* AConnection);
  void Accept();
  void Drain(TConnection& AConnection);
  void RemoveClosed();
  void Deliver();
  // Reads what the connection still holds, then closes it (removed after this round).
  void CloseConnection(TConnection& AConnection);
  // The open connection that has been idle the longest; null when there is none.
  TConnection* OldestIdle() const;
  void CloseIdle();
  void PauseAccepting(int AErrno);

  QString FFolder;
  qint64 FHandle = 0;
  TUniqueFd FListen;
  dev_t FSocketDev = 0;
  ino_t FSocketIno = 0;
  std::unique_ptr<QSocketNotifier> FListenNotifier;
  TLimits FLimits;
  std::unique_ptr<QTimer> FIdleTimer;
  std::unique_ptr<QTimer> FResumeTimer;
  int FAcceptPauseMs = 0;  // the pause after the next failure; 0: none failed lately
  std::vector<std::unique_ptr<TConnection>> FConnections;
  std::deque<TEvent> FPending;
  // Lets a delivery notice that a callback destroyed the endpoint.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
