#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>

#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "host/TConfigPath.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/common/HostileServer.h"
#include "tests/common/PeakMemory.h"
#include "tests/host/ScopedEnv.h"

// The cloud client against a hostile service: a project record or a file that trickles, comes
// without end, inflates from a small gzip answer, announces a length it never sends, comes encoded,
// or a request sent on to another port. Each download ends within its deadline with the failure named,
// the memory it takes stays under a bound, the good files stay whole, and the token goes nowhere else.
namespace {

using namespace hostile;

using TRequestSeen = THostileServer::TRequest;

// What a download may add to the peak resident memory, ASan's quarantine included; without the caps
// the gzip answer below alone would need a gigabyte.
constexpr qint64 kMemoryBoundKiB = 128 * 1024;
constexpr int kGuardMs = 20000;

QByteArray Md5(const QByteArray& ABytes) {
  return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex();
}

QByteArray Record(const QByteArray& AMd5) {
  return R"({"creatorname":"a","creatorostrelid":1,"downurl":"/files/base.png","errmsg":"","errorid":0,)"
         R"("fileurl":"/files/base.png","filetype":"png","groupid":1,"groupmanagerostrelid":1,)"
         R"("groupname":"g","md5":")" +
         AMd5 +
         R"(","paperlist":"{\"collearray\":[{\"color\":\"4294967040\",\"colorstatus\":1,)"
         R"(\"downurl\":\"/files/7.zip\",\"paperid\":7}]}","projectid":1,"projectname":"p",)"
         R"("updatetime":1,"uploadtime":1})";
}

struct TCase {
  const char* Name;
  std::optional<TAnswer> RecordAnswer;   // the project record; none: a good one
  std::optional<TAnswer> ArchiveAnswer;  // the sheet's archive; none: a good one
  qint32 Finish;                         // the finish event's error
  QString Shown;                         // the last error, or the failed archive's reason
};

class CloudClientLimits : public ::testing::TestWithParam<TCase> {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    data_ = new QTemporaryDir();
    appdata_ = new ScopedEnv("APPDATA", data_->path().toUtf8());
    Bomb();
  }
  static void TearDownTestSuite() {
    delete appdata_;
    delete data_;
  }
  static QString Picture() { return TConfigPath::Instance().PaperCachePath() + QStringLiteral("1.png"); }
  static QString Archive() { return TConfigPath::Instance().ProjectPath(1, 1) + QStringLiteral("7.zip"); }
  static void Write(const QString& AFile, const QByteArray& ABytes) {
    QDir().mkpath(QFileInfo(AFile).path());
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
  }
  static QByteArray Read(const QString& AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Short deadlines and a small archive cap, so that the limits act at once; the stall time is longer
  // than the deadlines, so that the deadlines are what act.
  static TCloudLimits ShortLimits() {
    TCloudLimits l;
    l.ConnectMs = 2000;
    l.StallMs = 10000;
    l.RecordDeadlineMs = 1500;
    l.TransferDeadlineMs = 1500;
    l.MaxArchiveBytes = 4 * 1024 * 1024;
    return l;
  }

  static inline QTemporaryDir* data_ = nullptr;
  static inline ScopedEnv* appdata_ = nullptr;
};

TEST_P(CloudClientLimits, TheDownloadEndsInTimeSaysWhyAndKeepsTheGoodFiles) {
  const TCase& c = GetParam();
  const QByteArray picture("good picture");
  Write(Picture(), picture);
  Write(Archive(), "good archive");
  THostileServer service([&](const TRequestSeen& ARequest, TConnection& out) {
    if (ARequest.Target.startsWith("/project/getshapepaperdis.action")) {
      if (c.RecordAnswer)
        (*c.RecordAnswer)(out);
      else
        Whole(out, Record(Md5(picture)));  // the picture in the cache is the project's
    } else if (ARequest.Target == "/files/7.zip") {
      if (c.ArchiveAnswer)
        (*c.ArchiveAnswer)(out);
      else
        Whole(out, "new archive");
    } else {
      out.Send(THostileServer::Head(404, THostileServer::Length(0)));
    }
  });
  TSketraCloud cloud;
  cloud.SetBaseURL(service.Base());
  cloud.SetUser(1, QStringLiteral("a"), QStringLiteral("token"));
  cloud.SetProjectID(1);
  cloud.SetLimits(ShortLimits());
  std::optional<QPair<qint32, qint32>> finish;
  cloud.SetOnProjectDownFinish([&](TSketraCloud*, qint32 e, qint32 id) { finish = {e, id}; });

  ASSERT_TRUE(peak_memory::ResetPeak());
  const qint64 before = peak_memory::PeakKiB();
  cloud.DownPaperProject(1);
  ASSERT_TRUE(WaitUntil([&] { return finish.has_value(); }, kGuardMs));
  const qint64 grown = peak_memory::PeakKiB() - before;
  EXPECT_LT(grown, kMemoryBoundKiB);
  RecordProperty("PeakGrowthKiB", static_cast<int>(grown));

  EXPECT_EQ(finish->first, c.Finish);
  if (c.Finish != 0) {
    EXPECT_EQ(cloud.LastError()->GetShowErrorMsg(), c.Shown);
    EXPECT_EQ(Read(Archive()), QByteArray("good archive"));
  } else if (c.ArchiveAnswer) {
    const auto failed = cloud.FailedFiles();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].PaperID, 7);
    EXPECT_EQ(QStringLiteral("错误：%1(%2)").arg(failed[0].Reason.ErrMsg).arg(failed[0].Reason.ErrorID),
              c.Shown);
    EXPECT_EQ(Read(Archive()), QByteArray("good archive"));
  }
  EXPECT_EQ(Read(Picture()), picture);
  EXPECT_EQ(QDir(QFileInfo(Archive()).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("7.zip")});
}

INSTANTIATE_TEST_SUITE_P(
    HostileService, CloudClientLimits,
    ::testing::Values(
        TCase{"RecordTrickled", kTrickle, std::nullopt, TSketraCloud::kProjectRequestFailed,
              QStringLiteral("错误：服务器响应太慢，已超时(-28)")},
        TCase{"RecordWithoutEnd", kEndless, std::nullopt, TSketraCloud::kProjectRequestFailed,
              QStringLiteral("错误：服务器返回的数据过大(-63)")},
        TCase{"RecordGzipBomb", kGzipBomb, std::nullopt, TSketraCloud::kProjectRequestFailed,
              QStringLiteral("错误：服务器返回的数据过大(-63)")},
        TCase{"RecordHugeLength", kHugeLength, std::nullopt, TSketraCloud::kProjectRequestFailed,
              QStringLiteral("错误：服务器返回的数据过大(-63)")},
        TCase{"ArchiveTrickled", std::nullopt, kTrickle, 0,
              QStringLiteral("错误：服务器响应太慢，已超时(-28)")},
        TCase{"ArchiveWithoutEnd", std::nullopt, kEndless, 0,
              QStringLiteral("错误：服务器返回的数据过大(-63)")},
        TCase{"ArchiveGzipEncoded", std::nullopt, kGzipBomb, 0,
              QStringLiteral("错误：服务器返回的文件经过编码，无法使用(-61)")},
        TCase{"ArchiveHugeLength", std::nullopt, kHugeLength, 0,
              QStringLiteral("错误：服务器返回的数据过大(-63)")},
        TCase{"ArchiveCutShort", std::nullopt, kCut, 0, QStringLiteral("错误：与服务器的连接中断(-18)")}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(CloudClientRedirects, TheTokenIsNeverSentToAnotherPort) {
  RegisterCloudClasses();
  THostileServer elsewhere([](const TRequestSeen&, TConnection& out) { Whole(out, R"({"errorid":0})"); });
  const QByteArray to = "Location: " + elsewhere.Base().toLatin1() + "/stolen\r\n";
  THostileServer service([&](const TRequestSeen&, TConnection& out) {
    out.Send(THostileServer::Head(307, to + THostileServer::Length(0)));
  });
  TSketraCloud cloud;
  cloud.SetBaseURL(service.Base());
  cloud.SetUser(1, QStringLiteral("a"), QStringLiteral("secret-token"));
  struct TOperation {
    const char* Name;
    std::function<bool()> Run;
  };
  const TOperation operations[] = {
      {"rename (a form)",
       [&] { return cloud.UpdatePaperProperty(5, QStringLiteral("x"), QStringLiteral("1")); }},
      {"delete (a query)", [&] { return cloud.DeletePaperLayer(1, 5); }},
  };
  for (const TOperation& operation : operations) {
    SCOPED_TRACE(operation.Name);
    cloud.ClearLastError();
    EXPECT_FALSE(operation.Run());
    EXPECT_EQ(cloud.LastError()->GetShowErrorMsg(),
              QStringLiteral("错误：服务器把请求转到了别处，未跟随(307)"));
  }
  ASSERT_EQ(service.Requests().size(), 2u);
  EXPECT_TRUE(service.Requests()[0].Body.contains("sign=secret-token"));
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST(CloudLimitsText, NamesItKnowsTakeTheirValues) {
  const TCloudLimits l = TCloudLimits::FromText(
      QStringLiteral("RecordDeadlineMs=1500, MaxArchiveBytes=4096,Unknown=3,StallMs=-1"));
  EXPECT_EQ(l.RecordDeadlineMs, 1500);
  EXPECT_EQ(l.MaxArchiveBytes, 4096);
  EXPECT_EQ(l.StallMs, TCloudLimits().StallMs);
  EXPECT_EQ(TCloudLimits::FromText(QString()).MaxRecordBytes, 8LL * 1024 * 1024);
}

}  // namespace
