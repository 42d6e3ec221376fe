#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/ipc/TUniqueFd.h"
#include "tests/platform/ipc/IpcTestSupport.h"

namespace {

// Two endpoints of this process in a fresh runtime folder, each recording what it receives.
class TMessageBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FTmp.isValid());
    FFolder = FTmp.path() + QStringLiteral("/run");
    FA = Open(FReceivedA);
    FB = Open(FReceivedB);
    ASSERT_TRUE(FA && FB);
  }

  std::unique_ptr<TMessageBus> Open(std::vector<TIpcMessage>& AInto) {
    TIpcResult r;
    std::unique_ptr<TMessageBus> bus = TMessageBus::Open(FFolder, &r);
    EXPECT_TRUE(bus) << r.Reason.toStdString();
    if (bus) bus->OnMessage = [&AInto](const TIpcMessage& m) { AInto.push_back(m); };
    return bus;
  }

  // Connects to an endpoint's socket directly, without any of the poster's framing.
  TUniqueFd RawConnect(const QString& APath) {
    TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(APath);
    std::memcpy(addr.sun_path, native.constData(), native.size());
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }

  QTemporaryDir FTmp;
  QString FFolder;
  std::vector<TIpcMessage> FReceivedA, FReceivedB;
  std::unique_ptr<TMessageBus> FA, FB;
};

}  // namespace

TEST_F(TMessageBusTest, EndpointsHavePrivateSocketsNamedByTheirHandles) {
  EXPECT_GT(FA->Handle(), 0);
  EXPECT_NE(FA->Handle(), FB->Handle());
  EXPECT_EQ(FA->Handle() >> 16, ::getpid());
  for (const TMessageBus* bus : {FA.get(), FB.get()}) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(bus->SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TMessagePoster::HandleOfSocketName(QFileInfo(bus->SocketPath()).fileName()), bus->Handle());
  }
  const QString path = FA->SocketPath();
  FA.reset();
  EXPECT_FALSE(QFileInfo::exists(path)) << "a closed endpoint leaves its socket file behind";
  // Nothing but the live endpoint is left in the folder.
  EXPECT_EQ(QDir(FFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(FB->SocketPath()).fileName()});
}

TEST_F(TMessageBusTest, PostReachesOnlyItsTargetWithBothParametersWhole) {
  const quint32 close = TRegisteredMessages::Global().Register(QStringLiteral("TOstrel#AppCloseMessage"));
  const std::vector<TIpcMessage> sent = {
      {close, 7, 0},
      {5069, 4, 0},
      {5070, std::numeric_limits<quint64>::max(), std::numeric_limits<qint64>::min()},
      {5070, 0x8000000000000000ULL, -1},
  };
  for (const TIpcMessage& m : sent) {
    const TIpcResult r = FA->Post(FB->Handle(), m);
    ASSERT_TRUE(r) << r.Reason.toStdString();
  }
  ASSERT_TRUE(WaitUntil([&] { return FReceivedB.size() >= sent.size(); }));
  EXPECT_EQ(FReceivedB, sent);
  EXPECT_EQ(TRegisteredMessages::Global().NameOf(FReceivedB[0].Msg),
            QStringLiteral("TOstrel#AppCloseMessage"));
  // A post to oneself is delivered like any other.
  ASSERT_TRUE(FA->Post(FA->Handle(), TIpcMessage{1, 2, 3}));
  ASSERT_TRUE(WaitUntil([&] { return !FReceivedA.empty(); }));
  EXPECT_EQ(FReceivedA, std::vector<TIpcMessage>{TIpcMessage({1, 2, 3})});
  EXPECT_EQ(FReceivedB.size(), sent.size());
}

TEST_F(TMessageBusTest, PostsAndBroadcastsArriveInTheOrderTheyWereSent) {
  std::vector<TIpcMessage> expectedA, expectedB;
  for (quint64 i = 0; i < 60; ++i) {
    if (i % 5 == 0) {
      const TBroadcastResult r = FA->Broadcast(TIpcMessage{2, i, 0});
      ASSERT_TRUE(r.Result) << r.Result.Reason.toStdString();
      EXPECT_EQ(r.Delivered, 2);
      expectedA.push_back({2, i, 0});
      expectedB.push_back({2, i, 0});
    } else {
      ASSERT_TRUE(FA->Post(FB->Handle(), TIpcMessage{1, i, -static_cast<qint64>(i)}));
      expectedB.push_back({1, i, -static_cast<qint64>(i)});
    }
    // Now and then the receiver runs in between, so arrivals are spread over many wake-ups.
    if (i % 7 == 0) QCoreApplication::processEvents();
  }
  ASSERT_TRUE(WaitUntil(
      [&] { return FReceivedB.size() >= expectedB.size() && FReceivedA.size() >= expectedA.size(); }));
  EXPECT_EQ(FReceivedA, expectedA);
  EXPECT_EQ(FReceivedB, expectedB);
}

TEST_F(TMessageBusTest, PostToNoEndpointFailsWithAReason) {
  const qint64 gone = FB->Handle();
  FB.reset();
  const qint64 handles[] = {gone, 0, -1, (static_cast<qint64>(::getpid()) << 16) | 0xFFFF};
  for (const qint64 h : handles) {
    const TIpcResult r = FA->Post(h, TIpcMessage{1, 2, 3});
    EXPECT_FALSE(r) << h;
    EXPECT_FALSE(r.Reason.isEmpty());
  }
}

TEST_F(TMessageBusTest, IsListeningTellsALiveEndpointFromAGoneOneAndSendsNothing) {
  const qint64 gone = FB->Handle();
  EXPECT_TRUE(TMessagePoster::IsListening(FFolder, gone));
  FB.reset();
  // A socket file left behind with nobody listening, as a killed process leaves it.
  const qint64 stale = 987654321;
  {
    TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(TMessagePoster::SocketPath(FFolder, stale));
    std::memcpy(addr.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  }
  const struct {
    QString Folder;
    qint64 Handle;
  } dead[] = {{FFolder, gone},
              {FFolder, stale},
              {FFolder, 0},
              {FFolder, -5},
              {FTmp.path() + QStringLiteral("/missing"), FA->Handle()}};
  for (const auto& c : dead) EXPECT_FALSE(TMessagePoster::IsListening(c.Folder, c.Handle)) << c.Handle;
  EXPECT_FALSE(QFileInfo::exists(FTmp.path() + QStringLiteral("/missing")));
  // The probe is no message: only the post after it arrives.
  ASSERT_TRUE(TMessagePoster::IsListening(FFolder, FA->Handle()));
  ASSERT_TRUE(FA->Post(FA->Handle(), TIpcMessage{4, 5, 6}));
  ASSERT_TRUE(WaitUntil([&] { return !FReceivedA.empty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(FReceivedA, std::vector<TIpcMessage>{TIpcMessage({4, 5, 6})});
}

TEST_F(TMessageBusTest, MalformedPacketsAreDroppedAndLoggedAndTheConnectionStaysUsable) {
  TLogCapture log;
  const QByteArray good = TIpcMessage{9, 8, 7}.Encode();
  QByteArray badMagic = good;
  badMagic[1] = 'x';
  const QByteArray bad[] = {QByteArray(5, 'a'), good.left(31), good + 'z', good + good + good, badMagic};
  TUniqueFd fd = RawConnect(FB->SocketPath());
  for (const QByteArray& packet : bad)
    ASSERT_EQ(::send(fd.Get(), packet.constData(), packet.size(), MSG_NOSIGNAL), packet.size());
  ASSERT_EQ(::send(fd.Get(), good.constData(), good.size(), MSG_NOSIGNAL), good.size());
  ASSERT_TRUE(WaitUntil([&] { return !FReceivedB.empty(); }));
  EXPECT_EQ(FReceivedB, std::vector<TIpcMessage>{TIpcMessage({9, 8, 7})});
  EXPECT_EQ(log.Count(QStringLiteral("malformed")), static_cast<int>(std::size(bad)));
  for (const QString& line : TLogCapture::Lines()) EXPECT_FALSE(line.contains(QLatin1String("aaaaa")));
  // A connection that just closes, and one that sends nothing, do no harm.
  RawConnect(FB->SocketPath());
  ASSERT_TRUE(FA->Post(FB->Handle(), TIpcMessage{10, 0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return FReceivedB.size() == 2; }));
  EXPECT_EQ(FReceivedB.back().Msg, 10u);
}

TEST_F(TMessageBusTest, ACallbackMayCloseItsOwnEndpoint) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(FA->Post(FB->Handle(), TIpcMessage{1, quint64(i), 0}));
  int calls = 0;
  FB->OnMessage = [&](const TIpcMessage&) {
    ++calls;
    FB.reset();
  };
  ASSERT_TRUE(WaitUntil([&] { return FB == nullptr; }));
  // Whatever else the loop still had queued for it goes nowhere.
  ASSERT_TRUE(FA->Post(FA->Handle(), TIpcMessage{2, 0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return !FReceivedA.empty(); }));
  EXPECT_EQ(calls, 1);
}

TEST_F(TMessageBusTest, BroadcastRemovesDeadSocketsAndLeavesEverythingElseAlone) {
  // A socket file nobody listens on any more, as a killed process leaves it.
  const QString stale = FFolder + QStringLiteral("/ep-123456789");
  {
    TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(stale);
    std::memcpy(addr.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  }
  // Files that only look like endpoints, or are not named like one, are not ours to remove.
  const QStringList others = {QStringLiteral("ep-77"), QStringLiteral("ep-abc"), QStringLiteral("ep-012"),
                              QStringLiteral("notes")};
  for (const QString& name : others) {
    QFile f(FFolder + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TLogCapture log;
  const TBroadcastResult r = FA->Broadcast(TIpcMessage{3, 1, 2});
  EXPECT_TRUE(r.Result) << r.Result.Reason.toStdString();
  EXPECT_EQ(r.Delivered, 2);
  EXPECT_EQ(r.RemovedStale, 1);
  EXPECT_FALSE(QFileInfo::exists(stale));
  for (const QString& name : others)
    EXPECT_TRUE(QFileInfo::exists(FFolder + QLatin1Char('/') + name)) << name.toStdString();
  EXPECT_EQ(log.Count(QStringLiteral("not a socket")), 1);  // ep-77
  ASSERT_TRUE(WaitUntil([&] { return !FReceivedA.empty() && !FReceivedB.empty(); }));
  EXPECT_EQ(FReceivedA, std::vector<TIpcMessage>{TIpcMessage({3, 1, 2})});
  EXPECT_EQ(FReceivedB, std::vector<TIpcMessage>{TIpcMessage({3, 1, 2})});
}

TEST_F(TMessageBusTest, OpenRefusesAnUnsafeFolder) {
  const QString link = FTmp.path() + QStringLiteral("/link");
  ASSERT_TRUE(QFile::link(FFolder, link));
  TIpcResult r;
  EXPECT_EQ(TMessageBus::Open(link, &r), nullptr);
  EXPECT_TRUE(r.Reason.contains(QLatin1String("symbolic link"))) << r.Reason.toStdString();
  // Too deep for a socket name: refused up front rather than bound somewhere else.
  const QString deep = FTmp.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
  EXPECT_EQ(TMessageBus::Open(deep, &r), nullptr);
  EXPECT_EQ(r.Errno, ENAMETOOLONG) << r.Reason.toStdString();
}
