#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

// A PulseAudio server of the test's own: a null sink to play into and a pipe source that the test feeds
// with sound, reached through PULSE_SERVER. It runs as the test user with a temporary runtime folder and
// no configuration; as root it only warns. Start it before anything asks Qt for audio devices.
class TPrivatePulseServer {
 public:
  ~TPrivatePulseServer() { Stop(); }

  // False with the reason when the server cannot be started at all.
  bool Start(QString* AError) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
      *AError = QStringLiteral("pulseaudio is not installed");
      return false;
    }
    if (!FDir.isValid()) {
      *AError = QStringLiteral("no temporary folder");
      return false;
    }
    const QString dir = FDir.path();
    Socket = dir + QStringLiteral("/native");
    Fifo = dir + QStringLiteral("/source.fifo");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    FServer.setProcessEnvironment(env);
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    FServer.setStandardOutputFile(dir + QStringLiteral("/server.log"));
    FServer.start(
        program,
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--system=no"), QStringLiteral("--disallow-exit"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + Socket,
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=sketra_null rate=8000 channels=1"),
         QStringLiteral("-L"),
         QStringLiteral(
             "module-pipe-source source_name=sketra_pipe format=s16le rate=8000 channels=1 file=") +
             Fifo});
    if (!FServer.waitForStarted(10000)) {
      *AError = QStringLiteral("pulseaudio did not start: ") + FServer.errorString();
      return false;
    }
    for (int i = 0; i < 200 && !(QFile::exists(Socket) && QFile::exists(Fifo)); ++i) {
      if (FServer.state() == QProcess::NotRunning) break;
      QThread::msleep(25);
    }
    if (FServer.state() == QProcess::NotRunning || !QFile::exists(Socket)) {
      *AError = QStringLiteral("pulseaudio stopped: ") + Log();
      return false;
    }
    qputenv("PULSE_SERVER", ("unix:" + Socket).toLocal8Bit());
    qputenv("PULSE_SOURCE", "sketra_pipe");
    qputenv("PULSE_SINK", "sketra_null");
    return true;
  }

  void Stop() {
    StopFeeding();
    if (FServer.state() != QProcess::NotRunning) {
      FServer.terminate();
      if (!FServer.waitForFinished(5000)) FServer.kill();
      FServer.waitForFinished(2000);
    }
  }

  QString Log() const {
    QFile f(FDir.path() + QStringLiteral("/server.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
  }

  // Feeds the pipe source in real time with a voiced sound (a 220 Hz buzz with harmonics, swelling
  // 3 times a second) until StopFeeding.
  void StartFeeding() {
    if (FFeeder.joinable()) return;
    // A server that goes away must not kill the test through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    FFeeding = true;
    FFeeder = std::thread([this] {
      // Never blocked for good: a server that has not opened the pipe yet, or that stopped reading it
      // (stalled, or its source suspended), must not keep StopFeeding waiting.
      const QByteArray fifo = Fifo.toLocal8Bit();
      int fd = -1;
      while (FFeeding && fd < 0) {
        fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0 && errno != ENXIO) return;
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd < 0) return;
      const auto writeBlock = [this, fd](const void* AData, size_t ASize) {
        while (FFeeding) {
          if (::write(fd, AData, ASize) >= 0) return true;
          if (errno != EAGAIN && errno != EINTR) return false;
          pollfd p{fd, POLLOUT, 0};
          ::poll(&p, 1, 100);
        }
        return false;
      };
      qint16 block[160];
      long n = 0;
      auto next = std::chrono::steady_clock::now();
      while (FFeeding) {
        for (short& s : block) {
          const double t = static_cast<double>(n++) / 8000.0;
          const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 3 * t);
          const double v = std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 440 * t) +
                           0.25 * std::sin(2 * M_PI * 660 * t);
          s = static_cast<qint16>(6000 * envelope * v);
        }
        // Smaller than PIPE_BUF: written whole or not at all.
        if (!writeBlock(block, sizeof block)) break;
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
      }
      ::close(fd);
    });
  }

  void StopFeeding() {
    FFeeding = false;
    if (FFeeder.joinable()) FFeeder.join();
  }

  // The server's process, to stall it (SIGSTOP) as a hung sound server would be.
  qint64 Pid() const { return FServer.processId(); }

  QString Socket;
  QString Fifo;

 private:
  QTemporaryDir FDir;
  QProcess FServer;
  std::thread FFeeder;
  std::atomic<bool> FFeeding{false};
};

// One server for a whole test program, started before any test asks Qt for audio devices: register
// it with ::testing::AddGlobalTestEnvironment. Server() is null when it could not be started, and
// Error() says why.
class TPulseTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FServer = new TPrivatePulseServer();
    if (!FServer->Start(&FError)) {
      delete FServer;
      FServer = nullptr;
    }
  }
  void TearDown() override {
    delete FServer;
    FServer = nullptr;
  }
  static TPrivatePulseServer* Server() { return FServer; }
  static const QString& Error() { return FError; }

 private:
  static inline TPrivatePulseServer* FServer = nullptr;
  static inline QString FError;
};

#define SKETRA_REQUIRE_PULSE()                                      \
  if (TPulseTestEnvironment::Server() == nullptr)                   \
  GTEST_SKIP() << "no private PulseAudio server could be started: " \
               << TPulseTestEnvironment::Error().toStdString()
