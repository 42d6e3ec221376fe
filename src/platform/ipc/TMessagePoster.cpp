#include "platform/ipc/TMessagePoster.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtDebug>
#include <cerrno>
#include <cstring>

#include "platform/ipc/TRuntimeFolder.h"
#include "platform/ipc/TUniqueFd.h"

namespace {

QString SysError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

struct TConnectResult {
  TUniqueFd Fd;
  TIpcResult Result;
};

// Connects without blocking and checks that the listener is of our user.
TConnectResult Connect(const QString& APath) {
  TConnectResult out;
  const QByteArray native = QFile::encodeName(APath);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (native.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) {
    out.Result =
        TIpcResult::Failure(QStringLiteral("socket path \"%1\" is too long").arg(APath), ENAMETOOLONG);
    return out;
  }
  std::memcpy(addr.sun_path, native.constData(), native.size());

  TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) {
    const int err = errno;
    out.Result = TIpcResult::Failure(QStringLiteral("socket: %1").arg(SysError(err)), err);
    return out;
  }
  int rc;
  do {
    rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    const QString why = err == EAGAIN ? QStringLiteral("busy (its queue is full)") : SysError(err);
    out.Result = TIpcResult::Failure(QStringLiteral("endpoint \"%1\": %2").arg(APath, why), err);
    return out;
  }
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    const int err = errno;
    out.Result = TIpcResult::Failure(QStringLiteral("endpoint \"%1\": %2").arg(APath, SysError(err)), err);
    return out;
  }
  if (cred.uid != ::geteuid()) {
    qWarning().noquote()
        << QStringLiteral("refused endpoint of another user: pid %1 uid %2").arg(cred.pid).arg(cred.uid);
    out.Result = TIpcResult::Failure(
        QStringLiteral("endpoint \"%1\" belongs to user %2; refused").arg(APath, QString::number(cred.uid)),
        EPERM);
    return out;
  }
  out.Fd = std::move(fd);
  out.Result = TIpcResult::Success();
  return out;
}

TIpcResult Send(const TUniqueFd& AFd, const TIpcMessage& AMessage, const QString& APath) {
  const QByteArray frame = AMessage.Encode();
  ssize_t n;
  do {
    n = ::send(AFd.Get(), frame.constData(), frame.size(), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n != frame.size()) {
    const int err = n < 0 ? errno : EMSGSIZE;
    return TIpcResult::Failure(QStringLiteral("endpoint \"%1\": send: %2").arg(APath, SysError(err)), err);
  }
  return TIpcResult::Success();
}

}  // namespace

QString TMessagePoster::SocketPath(const QString& AFolder, qint64 AHandle) {
  if (AHandle <= 0) return QString();
  return QDir::cleanPath(AFolder) + QStringLiteral("/ep-") + QString::number(AHandle);
}

std::optional<qint64> TMessagePoster::HandleOfSocketName(const QString& AFileName) {
  // Digits only, no sign or leading zero: exactly the names SocketPath makes.
  static const QRegularExpression kName(QStringLiteral("^ep-([1-9][0-9]{0,17})$"));
  const QRegularExpressionMatch m = kName.match(AFileName);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toLongLong();
}

TIpcResult TMessagePoster::Post(const QString& AFolder, qint64 AHandle, const TIpcMessage& AMessage) {
  const QString path = SocketPath(AFolder, AHandle);
  if (path.isEmpty())
    return TIpcResult::Failure(QStringLiteral("%1 is not an endpoint handle").arg(AHandle), EINVAL);
  if (TIpcResult folder = TRuntimeFolder::Ensure(AFolder); !folder) return folder;
  TConnectResult c = Connect(path);
  if (!c.Result) return c.Result;
  return Send(c.Fd, AMessage, path);
}

bool TMessagePoster::IsListening(const QString& AFolder, qint64 AHandle) {
  return CheckListening(AFolder, AHandle).Ok;
}

TIpcResult TMessagePoster::CheckListening(const QString& AFolder, qint64 AHandle) {
  const QString path = SocketPath(AFolder, AHandle);
  if (path.isEmpty())
    return TIpcResult::Failure(QStringLiteral("%1 is not an endpoint handle").arg(AHandle), EINVAL);
  const TConnectResult c = Connect(path);
  if (c.Result.Errno == EAGAIN) return TIpcResult::Success();
  return c.Result;
}

TBroadcastResult TMessagePoster::Broadcast(const QString& AFolder, const TIpcMessage& AMessage) {
  TBroadcastResult out;
  if (TIpcResult folder = TRuntimeFolder::Ensure(AFolder); !folder) {
    out.Result = folder;
    return out;
  }
  const QStringList names = QDir(AFolder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    const std::optional<qint64> handle = HandleOfSocketName(name);
    if (!handle) continue;
    const QString path = SocketPath(AFolder, *handle);
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::lstat(native.constData(), &before) != 0) continue;  // gone meanwhile
    if (!S_ISSOCK(before.st_mode) || before.st_uid != ::geteuid()) {
      qWarning().noquote() << QStringLiteral("skipped \"%1\": not a socket of this user").arg(path);
      continue;
    }
    TConnectResult c = Connect(path);
    if (!c.Result) {
      if (c.Result.Errno == ECONNREFUSED) {
        // Nobody listens: the process that made it is dead (a live endpoint is listening before its
        // name appears). Removed only if it is still the same file, not a new endpoint's.
        struct stat now {};
        if (::lstat(native.constData(), &now) == 0 && now.st_dev == before.st_dev &&
            now.st_ino == before.st_ino && ::unlink(native.constData()) == 0)
          ++out.RemovedStale;
      } else if (c.Result.Errno != ENOENT) {
        out.Failed << c.Result.Reason;
      }
      continue;
    }
    TIpcResult sent = Send(c.Fd, AMessage, path);
    if (sent)
      ++out.Delivered;
    else
      out.Failed << sent.Reason;
  }
  out.Result = out.Failed.isEmpty()
                   ? TIpcResult::Success()
                   : TIpcResult::Failure(QStringLiteral("broadcast reached %1 endpoint(s); not reached: %2")
                                             .arg(out.Delivered)
                                             .arg(out.Failed.join(QStringLiteral("; "))));
  return out;
}
