// A separate process for the message bus and instance lock tests: it posts, listens, sends raw
// packets and takes the lock, as another program of the user (or of another user) would.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "platform/ipc/TInstanceLock.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRegisteredMessages.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ipc_test_helper id NAME... | post FOLDER HANDLE MSG WPARAM LPARAM COUNT |\n"
               "       raw SOCKET MSG WPARAM LPARAM | endpoint FOLDER | starved-endpoint FOLDER |\n"
               "       lock FOLDER USER PROJECT\n");
  return 2;
}

// Sends one frame without any of the library's checks, as a foreign program could.
int Raw(const QStringList& args) {
  const QByteArray path = QFile::encodeName(args[0]);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return 2;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("connect");
    return 3;
  }
  const QByteArray frame =
      TIpcMessage{args[1].toUInt(), args[2].toULongLong(), args[3].toLongLong()}.Encode();
  const bool sent = ::send(fd, frame.constData(), frame.size(), MSG_NOSIGNAL) == frame.size();
  ::close(fd);
  return sent ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return Usage();
  const QString mode = args.takeFirst();

  if (mode == QLatin1String("id")) {
    for (const QString& name : args) std::printf("%u\n", TRegisteredMessages::Global().Register(name));
    return 0;
  }
  if (mode == QLatin1String("post") && args.size() == 6) {
    const qint64 handle = args[1].toLongLong();
    const quint32 msg = args[2].toUInt();
    const quint64 w = args[3].toULongLong();
    const qint64 l = args[4].toLongLong();
    // Several posts carry wParam w, w+1, ... so the receiver can check their order.
    for (int i = 0; i < args[5].toInt(); ++i) {
      const TIpcResult r = TMessagePoster::Post(args[0], handle, TIpcMessage{msg, w + i, l});
      if (!r) {
        std::fprintf(stderr, "%s\n", r.Reason.toLocal8Bit().constData());
        return 3;
      }
    }
    return 0;
  }
  if (mode == QLatin1String("raw") && args.size() == 4) return Raw(args);
  if ((mode == QLatin1String("endpoint") || mode == QLatin1String("starved-endpoint")) && args.size() == 1) {
    TIpcResult opened;
    std::unique_ptr<TMessageBus> bus = TMessageBus::Open(args[0], &opened);
    if (!bus) {
      std::fprintf(stderr, "%s\n", opened.Reason.toLocal8Bit().constData());
      return 3;
    }
    bus->OnMessage = [](const TIpcMessage& m) {
      std::printf("msg %u %llu %lld\n", m.Msg, static_cast<unsigned long long>(m.WParam),
                  static_cast<long long>(m.LParam));
      std::fflush(stdout);
    };
    std::printf("handle %lld\n", static_cast<long long>(bus->Handle()));
    std::fflush(stdout);
    if (mode == QLatin1String("endpoint")) return app.exec();
    // Out of descriptors, as a process whose every descriptor is taken: nothing can be accepted
    // until a line on stdin gives them back; stdin closed ends it.
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char line[64];
      if (::read(STDIN_FILENO, line, sizeof line) <= 0) app.quit();
      ::setrlimit(RLIMIT_NOFILE, &old);
    });
    // Taken first, so that the limit stays above the number of descriptors the event loop polls
    // (poll refuses more than the limit).
    for (int i = 0; i < 64; ++i) ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowest);
    rlimit none = old;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &none);
    return app.exec();
  }
  if (mode == QLatin1String("lock") && args.size() == 3) {
    // Waits for a line on stdin, so that many helpers can be let go at once.
    std::string line;
    std::getline(std::cin, line);
    const TInstanceLock lock = TInstanceLock::Acquire(args[0], args[1].toInt(), args[2].toInt());
    const char* state = lock.State() == TInstanceLock::TState::Acquired        ? "acquired"
                        : lock.State() == TInstanceLock::TState::HeldElsewhere ? "held"
                                                                               : "failed";
    std::printf("%s\n", state);
    std::fflush(stdout);
    // Holds the lock until stdin closes (or the process is killed).
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  return Usage();
}
