#include "platform/ipc/TMessageBus.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/ipc/TRuntimeFolder.h"

struct TMessageBus::TConnection {
  TUniqueFd Fd;
  std::unique_ptr<QSocketNotifier> Notifier;
  pid_t Pid = 0;
  // When it was accepted or last brought a whole message (a malformed one does not count).
  QDeadlineTimer LastActive;
};

namespace {

QString SysError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

TIpcResult Fail(TIpcResult* AResult, const QString& AReason, int AErrno = 0) {
  TIpcResult r = TIpcResult::Failure(AReason, AErrno);
  if (AResult != nullptr) *AResult = r;
  return r;
}

bool FillAddress(const QByteArray& APath, sockaddr_un& AAddr) {
  AAddr = sockaddr_un{};
  AAddr.sun_family = AF_UNIX;
  if (APath.size() >= static_cast<qsizetype>(sizeof AAddr.sun_path)) return false;
  std::memcpy(AAddr.sun_path, APath.constData(), APath.size());
  return true;
}

}  // namespace

std::unique_ptr<TMessageBus> TMessageBus::Open(const QString& AFolder, TIpcResult* AResult,
                                               const TLimits& ALimits) {
  if (TIpcResult folder = TRuntimeFolder::Ensure(AFolder); !folder) {
    if (AResult != nullptr) *AResult = folder;
    return nullptr;
  }
  static std::atomic<quint32> counter{0};
  const qint64 handle = (static_cast<qint64>(::getpid()) << 16) | (counter.fetch_add(1) % 0xFFFF + 1);

  std::unique_ptr<TMessageBus> bus(new TMessageBus);
  bus->FFolder = QDir::cleanPath(AFolder);
  bus->FHandle = handle;
  bus->FLimits = ALimits;
  bus->FLimits.MaxConnections = std::max(1, ALimits.MaxConnections);
  bus->FLimits.IdleTimeoutMs = std::max(1, ALimits.IdleTimeoutMs);
  bus->FLimits.AcceptPauseMs = std::max(1, ALimits.AcceptPauseMs);
  bus->FLimits.AcceptPauseMaxMs = std::max(bus->FLimits.AcceptPauseMs, ALimits.AcceptPauseMaxMs);
  const QByteArray finalPath = QFile::encodeName(bus->SocketPath());
  // Bound and listening under a hidden name first, then renamed: a name "ep-<handle>" always has a
  // listener behind it while its process lives, so a broadcast never takes a starting endpoint for a
  // dead one.
  const QByteArray tempPath = QFile::encodeName(bus->FFolder + QStringLiteral("/.ep-%1.tmp").arg(handle));
  sockaddr_un addr{};
  sockaddr_un finalAddr{};
  if (!FillAddress(tempPath, addr) || !FillAddress(finalPath, finalAddr)) {
    Fail(AResult, QStringLiteral("runtime folder \"%1\" is too deep for a socket name").arg(bus->FFolder),
         ENAMETOOLONG);
    return nullptr;
  }

  bus->FListen.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!bus->FListen) {
    Fail(AResult, QStringLiteral("socket: %1").arg(SysError(errno)), errno);
    return nullptr;
  }
  // A file of that name can only be left by a dead process whose pid was reused.
  ::unlink(tempPath.constData());
  if (::bind(bus->FListen.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int err = errno;
    Fail(AResult, QStringLiteral("bind \"%1\": %2").arg(QFile::decodeName(tempPath), SysError(err)), err);
    return nullptr;
  }
  struct stat st {};
  if (::chmod(tempPath.constData(), 0600) != 0 || ::listen(bus->FListen.Get(), SOMAXCONN) != 0 ||
      ::rename(tempPath.constData(), finalPath.constData()) != 0 ||
      ::lstat(finalPath.constData(), &st) != 0) {
    const int err = errno;
    ::unlink(tempPath.constData());
    Fail(AResult, QStringLiteral("endpoint \"%1\": %2").arg(QFile::decodeName(finalPath), SysError(err)),
         err);
    return nullptr;
  }
  bus->FSocketDev = st.st_dev;
  bus->FSocketIno = st.st_ino;

  TMessageBus* self = bus.get();
  bus->FListenNotifier = std::make_unique<QSocketNotifier>(bus->FListen.Get(), QSocketNotifier::Read);
  QObject::connect(bus->FListenNotifier.get(), &QSocketNotifier::activated, [self] { self->ListenReady(); });
  // Idle connections are looked at a few times within their timeout, only while there are any.
  bus->FIdleTimer = std::make_unique<QTimer>();
  bus->FIdleTimer->setInterval(std::max(10, bus->FLimits.IdleTimeoutMs / 4));
  QObject::connect(bus->FIdleTimer.get(), &QTimer::timeout, [self] { self->CloseIdle(); });
  bus->FResumeTimer = std::make_unique<QTimer>();
  bus->FResumeTimer->setSingleShot(true);
  // What waited meanwhile makes the notifier fire again at once.
  QObject::connect(bus->FResumeTimer.get(), &QTimer::timeout,
                   [self] { self->FListenNotifier->setEnabled(true); });
  if (AResult != nullptr) *AResult = TIpcResult::Success();
  return bus;
}

TMessageBus::~TMessageBus() {
  *FAlive = false;
  FIdleTimer.reset();
  FResumeTimer.reset();
  FConnections.clear();
  FListenNotifier.reset();
  FListen.Reset();
  // Removed only while it is still our socket file.
  const QByteArray path = QFile::encodeName(SocketPath());
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0 && st.st_dev == FSocketDev && st.st_ino == FSocketIno)
    ::unlink(path.constData());
}

void TMessageBus::ListenReady() {
  // What open connections already hold came before any connection still waiting to be accepted
  // (a sender finishes one post before it starts the next), so it is read first.
  for (const auto& c : FConnections) Drain(*c);
  Accept();
  RemoveClosed();
  Deliver();
}

void TMessageBus::ConnectionReady(TConnection* AConnection) {
  Drain(*AConnection);
  RemoveClosed();
  Deliver();
}

void TMessageBus::Accept() {
  for (;;) {
    TUniqueFd fd(::accept4(FListen.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      const int err = errno;
      if (err == EINTR || err == ECONNABORTED) continue;
      if (err == EAGAIN || err == EWOULDBLOCK) {
        FAcceptPauseMs = 0;
        return;
      }
      // Out of descriptors: the connection idle the longest makes room for the one waiting.
      if ((err == EMFILE || err == ENFILE) && OldestIdle() != nullptr) {
        CloseConnection(*OldestIdle());
        continue;
      }
      // Any other failure would come back at once: listening rests instead of spinning.
      PauseAccepting(err);
      return;
    }
    FAcceptPauseMs = 0;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
      qWarning().noquote()
          << QStringLiteral("message bus: peer without credentials refused: %1").arg(SysError(errno));
      continue;
    }
    if (cred.uid != ::geteuid()) {
      qWarning().noquote() << QStringLiteral("message bus: refused peer of another user: pid %1 uid %2")
                                  .arg(cred.pid)
                                  .arg(cred.uid);
      FPending.push_back(TEvent{true, TIpcMessage{}, cred.pid, cred.uid});
      continue;
    }
    if (ConnectionCount() >= FLimits.MaxConnections) {
      if (TConnection* oldest = OldestIdle()) CloseConnection(*oldest);
    }
    auto c = std::make_unique<TConnection>();
    c->Fd = std::move(fd);
    c->Pid = cred.pid;
    c->LastActive = QDeadlineTimer::current();
    c->Notifier = std::make_unique<QSocketNotifier>(c->Fd.Get(), QSocketNotifier::Read);
    TConnection* raw = c.get();
    QObject::connect(c->Notifier.get(), &QSocketNotifier::activated, [this, raw] { ConnectionReady(raw); });
    FConnections.push_back(std::move(c));
    if (!FIdleTimer->isActive()) FIdleTimer->start();
    Drain(*raw);
  }
}

int TMessageBus::ConnectionCount() const {
  return static_cast<int>(
      std::count_if(FConnections.begin(), FConnections.end(), [](const auto& c) { return c->Fd.Valid(); }));
}

TMessageBus::TConnection* TMessageBus::OldestIdle() const {
  TConnection* oldest = nullptr;
  for (const auto& c : FConnections) {
    if (c->Fd && (oldest == nullptr || c->LastActive < oldest->LastActive)) oldest = c.get();
  }
  return oldest;
}

void TMessageBus::CloseConnection(TConnection& AConnection) {
  Drain(AConnection);
  if (!AConnection.Fd) return;
  AConnection.Notifier->setEnabled(false);
  AConnection.Fd.Reset();
}

void TMessageBus::CloseIdle() {
  const qint64 now = QDeadlineTimer::current().deadline();
  int closed = 0;
  for (const auto& c : FConnections) {
    if (c->Fd && now - c->LastActive.deadline() >= FLimits.IdleTimeoutMs) {
      CloseConnection(*c);
      ++closed;
    }
  }
  if (closed > 0)
    qInfo().noquote() << QStringLiteral("message bus: closed %1 idle connection(s)").arg(closed);
  RemoveClosed();
  if (FConnections.empty()) FIdleTimer->stop();
  // Delivered from the event loop: a callback may destroy the endpoint, and with it this timer.
  if (!FPending.empty()) {
    QTimer::singleShot(0, [this, alive = FAlive] {
      if (*alive) Deliver();
    });
  }
}

void TMessageBus::PauseAccepting(int AErrno) {
  FAcceptPauseMs =
      FAcceptPauseMs == 0 ? FLimits.AcceptPauseMs : std::min(FAcceptPauseMs * 2, FLimits.AcceptPauseMaxMs);
  qWarning().noquote() << QStringLiteral("message bus: accept: %1; listening again in %2 ms")
                              .arg(SysError(AErrno))
                              .arg(FAcceptPauseMs);
  FListenNotifier->setEnabled(false);
  FResumeTimer->start(FAcceptPauseMs);
}

void TMessageBus::Drain(TConnection& AConnection) {
  if (!AConnection.Fd) return;
  for (;;) {
    // Room for more than one frame, so that an oversized packet shows as such.
    char buffer[2 * TIpcMessage::kFrameSize];
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t n = ::recvmsg(AConnection.Fd.Get(), &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      qWarning().noquote()
          << QStringLiteral("message bus: receive from pid %1: %2").arg(AConnection.Pid).arg(SysError(errno));
    }
    if (n <= 0) {
      // The sender is done (or the connection broke): closed now, removed after this round.
      AConnection.Notifier->setEnabled(false);
      AConnection.Fd.Reset();
      return;
    }
    const std::optional<TIpcMessage> m =
        (msg.msg_flags & MSG_TRUNC) != 0 ? std::nullopt : TIpcMessage::Decode(buffer, n);
    if (!m) {
      qWarning().noquote() << QStringLiteral(
                                  "message bus: dropped a malformed message (%1 bytes) from pid %2")
                                  .arg(n)
                                  .arg(AConnection.Pid);
      continue;
    }
    AConnection.LastActive = QDeadlineTimer::current();
    FPending.push_back(TEvent{false, *m, AConnection.Pid, 0});
  }
}

void TMessageBus::RemoveClosed() {
  // A closed connection's notifier may be the one whose activation is running (or, with a callback
  // that runs a nested event loop, one further up the stack); nothing touches it after this, and
  // QSocketNotifier may be deleted from its own activation.
  std::erase_if(FConnections, [](const std::unique_ptr<TConnection>& c) { return !c->Fd; });
}

void TMessageBus::Deliver() {
  const std::shared_ptr<bool> alive = FAlive;
  while (!FPending.empty()) {
    const TEvent e = FPending.front();
    FPending.pop_front();
    if (e.Refused) {
      if (OnPeerRefused) OnPeerRefused(e.Pid, e.Uid);
    } else if (OnMessage) {
      OnMessage(e.Message);
    }
    if (!*alive) return;
  }
}
