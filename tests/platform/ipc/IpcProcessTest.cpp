#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ipc/TInstanceLock.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/ipc/TUniqueFd.h"
#include "tests/platform/ipc/IpcTestSupport.h"

namespace {

const QString kHelper = QStringLiteral(IPC_TEST_HELPER);

// Waits for one line of a child's output; empty when the child ends or says nothing.
QString ReadLine(QProcess& AChild) {
  while (!AChild.canReadLine()) {
    if (AChild.state() == QProcess::NotRunning || !AChild.waitForReadyRead(30000)) {
      if (!AChild.canReadLine()) return QString();
    }
  }
  return QString::fromUtf8(AChild.readLine()).trimmed();
}

void KillAndReap(QProcess& AChild) {
  AChild.kill();  // SIGKILL: the child gets no chance to clean up
  AChild.waitForFinished(30000);
}

// Lowers this process's descriptor limit for the life of the object: at most AFree descriptors beyond
// those open now (0: none at all).
class TFdLimit {
 public:
  explicit TFdLimit(int AFree) {
    ::getrlimit(RLIMIT_NOFILE, &FOld);
    // The lowest free number: every one below it is taken.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    rlimit lowered = FOld;
    lowered.rlim_cur = static_cast<rlim_t>(probe + AFree);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~TFdLimit() { ::setrlimit(RLIMIT_NOFILE, &FOld); }
  TFdLimit(const TFdLimit&) = delete;
  TFdLimit& operator=(const TFdLimit&) = delete;

 private:
  rlimit FOld{};
};

// Connects to an endpoint and sends nothing, as a stuck or hostile program of the same user could.
TUniqueFd IdleConnect(const QString& APath) {
  TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(APath);
  std::memcpy(addr.sun_path, native.constData(), native.size());
  EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << errno;
  return fd;
}

// Whether the other side has closed the connection.
bool ClosedByPeer(const TUniqueFd& AFd) {
  char byte;
  return ::recv(AFd.Get(), &byte, 1, MSG_DONTWAIT) == 0;
}

class IpcProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FTmp.isValid());
    FFolder = FTmp.path() + QStringLiteral("/run");
    TIpcResult r;
    FBus = TMessageBus::Open(FFolder, &r);
    ASSERT_TRUE(FBus) << r.Reason.toStdString();
    FBus->OnMessage = [this](const TIpcMessage& m) {
      FReceived.push_back(m);
      FOffUiThread += QThread::currentThread() != QCoreApplication::instance()->thread();
    };
  }

  QTemporaryDir FTmp;
  QString FFolder;
  std::unique_ptr<TMessageBus> FBus;
  std::vector<TIpcMessage> FReceived;
  int FOffUiThread = 0;
};

}  // namespace

TEST_F(IpcProcessTest, AnotherProcessGetsTheSameIdsForTheSameNames) {
  QProcess child;
  child.start(kHelper, QStringList{QStringLiteral("id")} + HostMessageNames());
  ASSERT_TRUE(child.waitForFinished(30000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  const QStringList ids =
      QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(ids.size(), HostMessageNames().size());
  for (qsizetype i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i].toUInt(), TRegisteredMessages::Global().Register(HostMessageNames()[i]))
        << HostMessageNames()[i].toStdString();
}

TEST_F(IpcProcessTest, AChildsPostsArriveOnTheUiThreadInOrder) {
  QProcess child;
  child.start(kHelper,
              {QStringLiteral("post"), FFolder, QString::number(FBus->Handle()), QStringLiteral("5069"),
               QStringLiteral("1000"), QStringLiteral("-3"), QStringLiteral("25")});
  // Posting never waits for the receiver, so the child is done before this process reads anything.
  ASSERT_TRUE(child.waitForFinished(30000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return FReceived.size() >= 25; }));
  ASSERT_EQ(FReceived.size(), 25u);
  for (quint64 i = 0; i < 25; ++i) EXPECT_EQ(FReceived[i], TIpcMessage({5069, 1000 + i, -3}));
  EXPECT_EQ(FOffUiThread, 0);
}

TEST_F(IpcProcessTest, AChildReceivesAndAKilledChildsSocketIsRemovedByBroadcast) {
  QProcess child;
  child.start(kHelper, {QStringLiteral("endpoint"), FFolder});
  const QString first = ReadLine(child);
  ASSERT_TRUE(first.startsWith(QLatin1String("handle ")))
      << first.toStdString() << child.readAllStandardError().toStdString();
  const qint64 handle = first.mid(7).toLongLong();
  EXPECT_EQ(handle >> 16, child.processId());

  ASSERT_TRUE(FBus->Post(handle, TIpcMessage{5070, 11, -22}));
  EXPECT_EQ(ReadLine(child), QStringLiteral("msg 5070 11 -22"));
  const TBroadcastResult live = FBus->Broadcast(TIpcMessage{4, 5, 6});
  EXPECT_EQ(live.Delivered, 2);
  EXPECT_EQ(ReadLine(child), QStringLiteral("msg 4 5 6"));

  KillAndReap(child);
  const QString socket = TMessagePoster::SocketPath(FFolder, handle);
  ASSERT_TRUE(QFileInfo::exists(socket)) << "a killed process cannot remove its socket";
  EXPECT_FALSE(FBus->Post(handle, TIpcMessage{1, 1, 1})) << "posting to a dead endpoint reports failure";

  const TBroadcastResult r = FBus->Broadcast(TIpcMessage{7, 8, 9});
  EXPECT_TRUE(r.Result) << r.Result.Reason.toStdString();
  EXPECT_EQ(r.Delivered, 1);
  EXPECT_EQ(r.RemovedStale, 1);
  EXPECT_FALSE(QFileInfo::exists(socket));
  EXPECT_TRUE(QFileInfo::exists(FBus->SocketPath()));
}

TEST_F(IpcProcessTest, TheLockOfAChildHoldsUntilItIsKilled) {
  QProcess child;
  child.start(kHelper, {QStringLiteral("lock"), FFolder, QStringLiteral("12"), QStringLiteral("-34")});
  child.write("go\n");
  ASSERT_EQ(ReadLine(child), QStringLiteral("acquired")) << child.readAllStandardError().toStdString();

  const TInstanceLock whileAlive = TInstanceLock::Acquire(FFolder, 12, -34);
  EXPECT_EQ(whileAlive.State(), TInstanceLock::TState::HeldElsewhere);
  EXPECT_TRUE(TInstanceLock::Acquire(FFolder, 12, 34).Held()) << "another project is free";

  KillAndReap(child);
  const TInstanceLock afterDeath = TInstanceLock::Acquire(FFolder, 12, -34);
  EXPECT_TRUE(afterDeath.Held()) << afterDeath.Result().Reason.toStdString();
}

TEST_F(IpcProcessTest, OfTwentyRacingProcessesExactlyOneGetsTheLock) {
  constexpr int kRacers = 20;
  std::vector<std::unique_ptr<QProcess>> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.push_back(std::make_unique<QProcess>());
    racers.back()->start(kHelper,
                         {QStringLiteral("lock"), FFolder, QStringLiteral("5"), QStringLiteral("6")});
  }
  for (auto& p : racers) ASSERT_TRUE(p->waitForStarted(30000));
  // All are waiting on stdin; let them go together.
  for (auto& p : racers) p->write("go\n");
  int acquired = 0, held = 0;
  for (auto& p : racers) {
    const QString result = ReadLine(*p);
    acquired += result == QLatin1String("acquired");
    held += result == QLatin1String("held");
  }
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(held, kRacers - 1);
  for (auto& p : racers) {
    p->closeWriteChannel();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitCode(), 0);
  }
  EXPECT_TRUE(TInstanceLock::Acquire(FFolder, 5, 6).Held());
}

TEST_F(IpcProcessTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' here";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;

  pid_t refusedPid = 0;
  uid_t refusedUid = 0;
  FBus->OnPeerRefused = [&](pid_t pid, uid_t u) {
    refusedPid = pid;
    refusedUid = u;
  };
  // Open the way to the socket as a careless set-up might: the peer check still stands.
  for (const QString& path : {FTmp.path(), FFolder})
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0711), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(FBus->SocketPath()).constData(), 0666), 0);

  qint64 lastPid = 0;
  auto runAsNobody = [&](const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer cannot trace a process that changed its user; leaks are not what this is about.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(QStringLiteral("/"));
    p->setChildProcessModifier([uid, gid] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    p->start(kHelper, args);
    EXPECT_TRUE(p->waitForStarted(30000));
    lastPid = p->processId();
    EXPECT_TRUE(p->waitForFinished(30000));
    return p;
  };

  // The library itself will not post into another user's folder.
  auto post =
      runAsNobody({QStringLiteral("post"), FFolder, QString::number(FBus->Handle()), QStringLiteral("1"),
                   QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")});
  EXPECT_EQ(post->exitCode(), 3) << post->readAllStandardError().toStdString();

  // A foreign program that connects and writes a well-formed message gets nowhere.
  TLogCapture log;
  auto raw = runAsNobody({QStringLiteral("raw"), FBus->SocketPath(), QStringLiteral("5069"),
                          QStringLiteral("4"), QStringLiteral("0")});
  ASSERT_EQ(raw->exitCode(), 0) << "the child could not even connect: "
                                << raw->readAllStandardError().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return refusedPid != 0; }));
  EXPECT_EQ(refusedUid, uid);
  EXPECT_EQ(refusedPid, lastPid);
  EXPECT_EQ(log.Count(QStringLiteral("uid %1").arg(uid)), 1);

  // Our own messages still flow, and nothing of the stranger's came through.
  ASSERT_TRUE(FBus->Post(FBus->Handle(), TIpcMessage{42, 0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return !FReceived.empty(); }));
  EXPECT_EQ(FReceived, std::vector<TIpcMessage>{TIpcMessage({42, 0, 0})});
}

TEST_F(IpcProcessTest, IdleConnectionsAreBoundedAndClosedAndAPeerStillGetsThrough) {
  TMessageBus::TLimits limits;
  limits.IdleTimeoutMs = 1000;
  TIpcResult r;
  std::unique_ptr<TMessageBus> bus = TMessageBus::Open(FFolder, &r, limits);
  ASSERT_TRUE(bus) << r.Reason.toStdString();
  std::vector<TIpcMessage> received;
  bus->OnMessage = [&](const TIpcMessage& m) { received.push_back(m); };

  // 500 idle connections of this process, with room for 700 descriptors: the endpoint would run
  // out if it took them all.
  constexpr int kIdle = 500;
  const TFdLimit limit(700);
  std::vector<TUniqueFd> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(IdleConnect(bus->SocketPath()));

  TLogCapture log;
  int most = 0;
  QProcess child;
  child.start(kHelper,
              {QStringLiteral("post"), FFolder, QString::number(bus->Handle()), QStringLiteral("5069"),
               QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1")});
  ASSERT_TRUE(WaitUntil([&] {
    most = std::max(most, bus->ConnectionCount());
    return !received.empty() && child.state() == QProcess::NotRunning;
  }));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  EXPECT_EQ(received[0], TIpcMessage({5069, 4, 0}));
  EXPECT_LE(most, limits.MaxConnections);
  EXPECT_EQ(log.Count(QStringLiteral("accept")), 0) << log.Lines().join(u'\n').left(2000).toStdString();

  // Every idle one is closed in the end: the oldest to make room, the rest when their time is up.
  ASSERT_TRUE(WaitUntil([&] {
    most = std::max(most, bus->ConnectionCount());
    return bus->ConnectionCount() == 0;
  }));
  EXPECT_LE(most, limits.MaxConnections);
  int closed = 0;
  for (const TUniqueFd& fd : idle) closed += ClosedByPeer(fd);
  EXPECT_EQ(closed, kIdle);
}

TEST_F(IpcProcessTest, AFailingAcceptRestsInsteadOfSpinning) {
  // The endpoint in a child that has no descriptor left.
  QProcess child;
  child.start(QStringLiteral(IPC_STARVED_HELPER), {QStringLiteral("starved-endpoint"), FFolder});
  const QString first = ReadLine(child);
  ASSERT_TRUE(first.startsWith(QLatin1String("handle ")))
      << first.toStdString() << child.readAllStandardError().toStdString();
  const qint64 handle = first.mid(7).toLongLong();

  std::vector<TUniqueFd> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(IdleConnect(TMessagePoster::SocketPath(FFolder, handle)));
  // A real message waits behind them.
  ASSERT_TRUE(FBus->Post(handle, TIpcMessage{5070, 8, 9}));
  WaitUntil([] { return false; }, 1500);
  // A spinning accept logs its failure thousands of times a second; a resting one a few times.
  const QStringList errors = QString::fromLocal8Bit(child.readAllStandardError()).split(u'\n');
  const qsizetype failures = errors.filter(QStringLiteral("message bus: accept")).size();
  EXPECT_GE(failures, 1);
  EXPECT_LE(failures, 6) << errors.mid(0, 20).join(u'\n').toStdString();

  // With its descriptors back, it listens again and the message arrives.
  child.write("more\n");
  QString line;
  do {
    line = ReadLine(child);
  } while (!line.isEmpty() && line != QLatin1String("msg 5070 8 9"));
  EXPECT_EQ(line, QStringLiteral("msg 5070 8 9")) << child.readAllStandardError().toStdString();
  child.closeWriteChannel();
  EXPECT_TRUE(child.waitForFinished(30000));
}
