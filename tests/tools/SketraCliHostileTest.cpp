#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "tests/common/HostileServer.h"
#include "tests/common/MeasuredRun.h"

// sketra-cli cloud, run as a user runs it, against a hostile service: a record or a file that
// trickles, comes without end, inflates from a small gzip answer, announces a length it never sends
// or is cut short, and a rename sent on to another port. The command ends within its deadline
// (short ones, set for the test) with a non-zero exit that names what failed, its memory stays under
// a bound, the files it had stay whole, and the token goes nowhere else.
namespace {

using namespace hostile;

using TRequestSeen = THostileServer::TRequest;

// The whole command's peak resident memory, a sanitised build's own included (it starts at about
// 60 MB); without the caps the gzip answer below would need a gigabyte, and did need 15.
constexpr qint64 kPeakBoundKiB = 256 * 1024;
// Far longer than the deadlines below: the deadlines end each run, this only catches a hang.
constexpr int kGuardMs = 30000;
const QString kLimits = QStringLiteral(
    "SKETRA_TEST_CLOUD_LIMITS=ConnectMs=2000,StallMs=10000,RecordDeadlineMs=1500,TransferDeadlineMs=1500,"
    "MaxArchiveBytes=4194304");

const QByteArray kPicture = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

QByteArray Record(bool AStatesTheDigest) {
  const QByteArray md5 = AStatesTheDigest
                             ? QCryptographicHash::hash(kPicture, QCryptographicHash::Md5).toHex()
                             : QByteArray(32, '0');
  return R"({"creatorname":"a","creatorostrelid":1,"downurl":"/files/base.png","errmsg":"","errorid":0,)"
         R"("fileurl":"/files/base.png","filetype":"png","groupid":1,"groupmanagerostrelid":1,)"
         R"("groupname":"g","md5":")" +
         md5 +
         R"(","paperlist":"{\"collearray\":[{\"color\":\"4294967040\",\"colorstatus\":1,)"
         R"(\"downurl\":\"/files/7.zip\",\"paperid\":7}]}","projectid":1,"projectname":"p",)"
         R"("updatetime":1,"uploadtime":1})";
}

class SketraCliHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    Bomb();
    QFile token(FData.filePath(QStringLiteral("token")));
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write("secret-token\n");
  }

  TMeasuredRun Cli(const THostileServer& AService, const QStringList& AOperation) {
    QStringList args{QStringLiteral("cloud"),  QStringLiteral("--server"),  AService.Base(),
                     QStringLiteral("--user"), QStringLiteral("1"),         QStringLiteral("--token-file"),
                     FData.filePath("token"),  QStringLiteral("--project"), QStringLiteral("1")};
    args << AOperation;
    return RunMeasured(
        QStringLiteral(SKETRA_CLI_PATH), args,
        {QStringLiteral("APPDATA=") + FData.filePath(QStringLiteral("appdata")), kLimits,
         QStringLiteral("SKETRA_SESSION_FILE=") + FData.filePath(QStringLiteral("no-session"))},
        kGuardMs);
  }

  // The one file of that name the command wrote under the data folder.
  QString Find(const QString& AName) const {
    QDirIterator it(FData.filePath(QStringLiteral("appdata")), {AName}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }
  static QByteArray Read(const QString& AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir FData;
};

TEST_F(SketraCliHostile, DownloadProjectEndsInTimeNamesWhatFailedAndKeepsTheFiles) {
  // A first download as it should be leaves the files to keep.
  struct TServe {
    std::optional<TAnswer> Record, Picture, Archive;
    bool StatesTheDigest = true;  // false: the picture in the cache is stale and is fetched again
  };
  TServe serve;
  THostileServer service([&](const TRequestSeen& ARequest, TConnection& out) {
    const auto answer = [&](const std::optional<TAnswer>& AHostile, const QByteArray& AGood) {
      if (AHostile)
        (*AHostile)(out);
      else
        Whole(out, AGood);
    };
    if (ARequest.Target.startsWith("/project/getshapepaperdis.action"))
      answer(serve.Record, Record(serve.StatesTheDigest));
    else if (ARequest.Target == "/files/base.png")
      answer(serve.Picture, kPicture);
    else if (ARequest.Target == "/files/7.zip")
      answer(serve.Archive, "good archive");
  });
  {
    const TMeasuredRun good = Cli(service, {QStringLiteral("download-project"), QStringLiteral("1")});
    ASSERT_TRUE(good.Finished);
    ASSERT_EQ(good.ExitCode, 0) << good.Err.toStdString();
  }
  const QString picture = Find(QStringLiteral("1.png"));
  const QString archive = Find(QStringLiteral("7.zip"));
  ASSERT_EQ(Read(picture), kPicture);
  ASSERT_EQ(Read(archive), QByteArray("good archive"));

  struct TCase {
    const char* Name;
    TServe Serve;
    QString Says;   // in the error output
    QString Names;  // the file named as not downloaded, if one is
  };
  const TCase cases[] = {
      {"record trickled", {kTrickle, {}, {}}, QStringLiteral("服务器响应太慢，已超时"), {}},
      {"record without end", {kEndless, {}, {}}, QStringLiteral("服务器返回的数据过大"), {}},
      {"record a gzip bomb", {kGzipBomb, {}, {}}, QStringLiteral("服务器返回的数据过大"), {}},
      {"record of a huge length", {kHugeLength, {}, {}}, QStringLiteral("服务器返回的数据过大"), {}},
      {"picture cut short", {{}, kCut, {}, false}, QStringLiteral("与服务器的连接中断"), picture},
      {"picture a gzip bomb", {{}, kGzipBomb, {}, false}, QStringLiteral("经过编码"), picture},
      {"archive trickled", {{}, {}, kTrickle}, QStringLiteral("服务器响应太慢，已超时"), archive},
      {"archive without end", {{}, {}, kEndless}, QStringLiteral("服务器返回的数据过大"), archive},
      {"archive a gzip bomb", {{}, {}, kGzipBomb}, QStringLiteral("经过编码"), archive},
      {"archive of a huge length", {{}, {}, kHugeLength}, QStringLiteral("服务器返回的数据过大"), archive},
      {"archive cut short", {{}, {}, kCut}, QStringLiteral("与服务器的连接中断"), archive},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    serve = c.Serve;
    const TMeasuredRun run = Cli(service, {QStringLiteral("download-project"), QStringLiteral("1")});
    EXPECT_TRUE(run.Finished) << "killed after " << kGuardMs << " ms";
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
    if (!c.Names.isEmpty()) EXPECT_TRUE(run.Err.contains(c.Names)) << run.Err.toStdString();
    EXPECT_LT(run.PeakKiB, kPeakBoundKiB);
    RecordProperty(std::string("PeakKiB ") + c.Name, static_cast<int>(run.PeakKiB));
    EXPECT_EQ(Read(picture), kPicture);
    EXPECT_EQ(Read(archive), QByteArray("good archive"));
    EXPECT_EQ(QDir(QFileInfo(archive).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("7.zip")});
  }
}

TEST_F(SketraCliHostile, ARenameSentOnToAnotherPortTakesTheTokenNowhere) {
  THostileServer elsewhere([](const TRequestSeen&, TConnection& out) { Whole(out, R"({"errorid":0})"); });
  const QByteArray to = "Location: " + elsewhere.Base().toLatin1() + "/stolen\r\n";
  THostileServer service([&](const TRequestSeen&, TConnection& out) {
    out.Send(THostileServer::Head(307, to + THostileServer::Length(0)));
  });
  const TMeasuredRun run =
      Cli(service, {QStringLiteral("rename"), QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("1")});
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("服务器把请求转到了别处"))) << run.Err.toStdString();
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_TRUE(service.Requests()[0].Body.contains("sign=secret-token"));
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(SketraCliHostile, DownloadSheetThatDoesNotComeInFailsAndKeepsTheFile) {
  bool hostile = false;
  THostileServer service([&](const TRequestSeen& ARequest, TConnection& out) {
    if (ARequest.Target.startsWith("/project/getsketra.action"))
      Whole(out, R"({"errorid":0,"paperid":7,"downurl":"/files/7.zip","color":"1"})");
    else if (hostile)
      kCut(out);
    else
      Whole(out, "good archive");
  });
  const QStringList op{QStringLiteral("download-sheet"), QStringLiteral("7")};
  ASSERT_EQ(Cli(service, op).ExitCode, 0);
  const QString archive = Find(QStringLiteral("7.zip"));
  ASSERT_EQ(Read(archive), QByteArray("good archive"));
  hostile = true;
  const TMeasuredRun run = Cli(service, op);
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("与服务器的连接中断"))) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("7.zip"))) << run.Err.toStdString();
  EXPECT_EQ(Read(archive), QByteArray("good archive"));
}

}  // namespace
