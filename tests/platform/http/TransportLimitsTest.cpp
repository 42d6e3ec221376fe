#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

#include "platform/http/TSyncHttpIntf.h"
#include "tests/common/HostileServer.h"
#include "tests/common/PeakMemory.h"

// The transport against a server that trickles, sends without end, inflates, announces lengths it
// never sends, cuts files short or redirects: every exchange ends, within its deadline, with the
// failure that says what happened, the memory it takes stays small and a file that was there stays.
namespace {

using THandler = THostileServer::THandler;
using TConnection = THostileServer::TConnection;
using TRequestSeen = THostileServer::TRequest;

// Far more than any case may take: the deadline, not this, is what ends them.
constexpr auto kGuard = std::chrono::seconds(20);
// The answer bodies of these cases: a cap of a few MB, a gzip answer that would inflate to 1 GiB.
// What one exchange may add to the peak resident memory (ASan's quarantine included).
constexpr qint64 kMemoryBoundKiB = 96 * 1024;

const QByteArray& Bomb() {
  static const QByteArray bomb = THostileServer::GzipOfZeros(1024LL * 1024 * 1024);
  return bomb;
}

struct TCase {
  const char* Name;
  THandler Server;
  bool ToFile;
  THttpFailure Failure;
};

class TransportLimits : public ::testing::TestWithParam<TCase> {};

TEST_P(TransportLimits, EndsWithItsFailureKeepsTheFileAndItsMemory) {
  const TCase& c = GetParam();
  Bomb();  // made before the clock runs
  THostileServer server(c.Server);
  ASSERT_GT(server.Port(), 0);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kept.zip"));
  {
    QFile good(file);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("good copy");
  }
  TSyncHttpIntf http;
  // The low-speed limit waits longer than the deadline here: the deadline is what is tested.
  http.SetTimeOut(2000, 10000);
  THttpRequest r;
  r.URL = server.Base() + QStringLiteral("/x?sign=secret");
  r.DeadlineMs = 1500;
  r.MaxBodyBytes = 4 * 1024 * 1024;
  if (c.ToFile) {
    r.FileName = file;
    r.DeadlineBytesPerSecond = 16 * 1024;
  } else {
    r.DeadlineBytesPerSecond = 0;
  }
  ASSERT_TRUE(peak_memory::ResetPeak());
  const qint64 before = peak_memory::PeakKiB();
  const auto start = std::chrono::steady_clock::now();
  const THttpResult got = http.Send(r);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, kGuard);
  RecordProperty("TookMs",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_FALSE(got.Ok);
  EXPECT_EQ(got.Failure, c.Failure) << got.Error.toStdString();
  const qint64 grown = peak_memory::PeakKiB() - before;
  EXPECT_LT(grown, kMemoryBoundKiB);
  RecordProperty("PeakGrowthKiB", static_cast<int>(grown));
  EXPECT_LE(got.Body.size(), r.MaxBodyBytes);
  EXPECT_FALSE(got.Error.contains(QStringLiteral("secret")));
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("good copy"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.zip")});
}

const QByteArray kOk = THostileServer::Head(200, {});

INSTANTIATE_TEST_SUITE_P(
    HostileServer, TransportLimits,
    ::testing::Values(
        TCase{"RecordTrickledAByteAt200ms",
              [](const TRequestSeen&, TConnection& out) {
                THostileServer::Trickle(out, THostileServer::Head(200, THostileServer::Length(100)),
                                        QByteArray(100, '{'), 200);
              },
              false, THttpFailure::TimedOut},
        TCase{"FileTrickledAByteAt200ms",
              [](const TRequestSeen&, TConnection& out) {
                THostileServer::Trickle(out, THostileServer::Head(200, THostileServer::Length(100)),
                                        QByteArray(100, 'z'), 200);
              },
              true, THttpFailure::TimedOut},
        TCase{"RecordWithoutEnd",
              [](const TRequestSeen&, TConnection& out) { THostileServer::Endless(out, kOk); }, false,
              THttpFailure::TooLarge},
        TCase{"FileWithoutEnd",
              [](const TRequestSeen&, TConnection& out) { THostileServer::Endless(out, kOk); }, true,
              THttpFailure::TooLarge},
        TCase{"RecordGzipBomb",
              [](const TRequestSeen&, TConnection& out) {
                out.Send(THostileServer::Head(
                             200, "Content-Encoding: gzip\r\n" + THostileServer::Length(Bomb().size())) +
                         Bomb());
              },
              false, THttpFailure::TooLarge},
        TCase{"FileGzipEncoded",
              [](const TRequestSeen&, TConnection& out) {
                out.Send(THostileServer::Head(
                             200, "Content-Encoding: gzip\r\n" + THostileServer::Length(Bomb().size())) +
                         Bomb());
              },
              true, THttpFailure::Encoded},
        TCase{"RecordHugeLength",
              [](const TRequestSeen&, TConnection& out) {
                THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(1LL << 40)), "{");
              },
              false, THttpFailure::TooLarge},
        TCase{"FileHugeLength",
              [](const TRequestSeen&, TConnection& out) {
                THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(1LL << 40)), "PK");
              },
              true, THttpFailure::TooLarge},
        TCase{"FileCutShort",
              [](const TRequestSeen&, TConnection& out) {
                THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(1000)),
                                    "0123456789");
              },
              true, THttpFailure::ConnectionLost}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(TransportRedirects, ARequestThatCarriesASecretIsNeverSentElsewhere) {
  THostileServer elsewhere([](const TRequestSeen&, TConnection& out) {
    out.Send(THostileServer::Head(200, THostileServer::Length(2)) + "{}");
  });
  const QByteArray to = "Location: " + elsewhere.Base().toLatin1() + "/stolen\r\n";
  THostileServer service([&](const TRequestSeen&, TConnection& out) {
    out.Send(THostileServer::Head(307, to + THostileServer::Length(0)));
  });
  TSyncHttpIntf http;
  THttpRequest r;
  r.Verb = THttpVerb::Post;
  r.URL = service.Base() + QStringLiteral("/project/update-2d-configfile.action");
  r.Body = "sign=secret&twodid=5";
  r.ContentType = QStringLiteral("application/x-www-form-urlencoded");
  r.FollowRedirects = false;
  const THttpResult got = http.Send(r);
  EXPECT_FALSE(got.Ok);
  EXPECT_EQ(got.Failure, THttpFailure::Redirected);
  EXPECT_EQ(got.ResponseCode, 307);
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_TRUE(elsewhere.Requests().empty());

  // A download carries no secret: it may follow.
  THttpRequest download;
  download.URL = service.Base() + QStringLiteral("/files/1.zip");
  EXPECT_TRUE(http.Send(download).Ok);
  EXPECT_EQ(elsewhere.Requests().size(), 1u);
}

TEST(TransportDeadline, ALargeFileHasTheTimeItNeedsAtTheRate) {
  // 2 MB at about 1 MB a second: longer than the fixed part of the deadline, well within it moved on
  // by the bytes.
  THostileServer server([](const TRequestSeen&, TConnection& out) {
    if (!out.Send(THostileServer::Head(200, THostileServer::Length(2 * 1024 * 1024)))) return;
    const QByteArray block(64 * 1024, 'y');
    for (int i = 0; i < 32; ++i) {
      if (!out.Sleep(60) || !out.Send(block)) return;
    }
  });
  QTemporaryDir dir;
  THttpRequest r;
  r.URL = server.Base() + QStringLiteral("/big");
  r.FileName = dir.filePath(QStringLiteral("big.bin"));
  r.DeadlineMs = 1000;
  r.DeadlineBytesPerSecond = 256 * 1024;
  TSyncHttpIntf http;
  const THttpResult got = http.Send(r);
  EXPECT_TRUE(got.Ok) << got.Error.toStdString();
  EXPECT_EQ(QFileInfo(r.FileName).size(), 2 * 1024 * 1024);
}

}  // namespace
