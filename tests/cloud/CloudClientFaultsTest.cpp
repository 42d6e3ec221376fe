#include <gtest/gtest.h>
#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "host/TConfigPath.h"
#include "records/TSketraConfigItem.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/common/FreePort.h"
#include "tests/common/SilentServer.h"
#include "tests/host/ScopedEnv.h"

// The cloud client against a service that misbehaves: it fails, answers late, answers something that
// is not a record, or stops in the middle of a file. The client reports the failure with the codes the
// editor knows, keeps the good files it had, and never waits past its time-out.
namespace {

enum class TFault { None, Status500, NotARecord, Slow, CutFiles };

// A project with one sheet whose record and files come from this server; the fault applies to the
// record (Status500, NotARecord, Slow) or to the files (CutFiles).
class FaultyService {
 public:
  explicit FaultyService(TFault AFault, const std::string& AMd5 = std::string(32, '0'))
      : fault_(AFault), md5_(AMd5) {
    server_.Get("/project/getshapepaperdis.action", [this](const httplib::Request&, httplib::Response& res) {
      switch (fault_) {
        case TFault::Status500:
          res.status = 500;
          res.set_content("internal error", "text/plain");
          return;
        case TFault::NotARecord:
          res.set_content("<html>maintenance</html>", "text/html");
          return;
        case TFault::Slow:
          for (int i = 0; i < 60 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          break;
        default:
          break;
      }
      res.set_content(
          R"({"creatorname":"a","creatorostrelid":1,"downurl":"/files/base.png","errmsg":"","errorid":0,)"
          R"("fileurl":"/files/base.png","filetype":"png","groupid":1,"groupmanagerostrelid":1,)"
          R"("groupname":"g","md5":")" +
              md5_ +
              R"(","paperlist":"{\"collearray\":[{)"
              R"(\"color\":\"4294967040\",\"colorstatus\":1,\"downurl\":\"/files/7.zip\",\"paperid\":7}]}",)"
              R"("projectid":1,"projectname":"p","updatetime":1,"uploadtime":1})",
          "application/json");
    });
    auto file = [this](const httplib::Request&, httplib::Response& res) {
      if (fault_ != TFault::CutFiles) {
        res.set_content("new content", "application/octet-stream");
        return;
      }
      // Announces a thousand bytes, sends ten, and goes away.
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write("0123456789", 10);
                                 return offset == 0;
                               });
    };
    server_.Get("/files/base.png", file);
    server_.Get("/files/7.zip", file);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FaultyService() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

 private:
  TFault fault_;
  std::string md5_;
  std::atomic<bool> stopping_{false};
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class CloudClientFaults : public ::testing::Test {
 protected:
  // The folder object is one per process and keeps the first data root it sees: one root for all.
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    data_ = new QTemporaryDir();
    appdata_ = new ScopedEnv("APPDATA", data_->path().toUtf8());
  }
  static void TearDownTestSuite() {
    delete appdata_;
    delete data_;
  }
  void SetUp() override {
    for (const QString& file : {Picture(), Archive()}) QFile::remove(file);
  }

  std::unique_ptr<TSketraCloud> Client(const FaultyService& AService) {
    auto c = std::make_unique<TSketraCloud>();
    c->SetBaseURL(AService.Base());
    c->SetUser(1, QStringLiteral("a"), QStringLiteral("token"));
    c->SetProjectID(1);
    c->SetTimeOut(2000, 1000);
    c->SetOnProjectDownFinish([this](TSketraCloud*, qint32 e, qint32 id) { finish_ = {e, id}; });
    return c;
  }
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
  QString Picture() const { return TConfigPath::Instance().PaperCachePath() + QStringLiteral("1.png"); }
  QString Archive() const { return TConfigPath::Instance().ProjectPath(1, 1) + QStringLiteral("7.zip"); }

  static inline QTemporaryDir* data_ = nullptr;
  static inline ScopedEnv* appdata_ = nullptr;
  std::optional<QPair<qint32, qint32>> finish_;
};

TEST_F(CloudClientFaults, ARecordThatFailsEndsTheDownloadWithItsCode) {
  struct TCase {
    const char* Name;
    TFault Fault;
    qint32 Finish;
  };
  const TCase cases[] = {
      {"status 500", TFault::Status500, TSketraCloud::kProjectRequestFailed},
      {"answer later than the time-out", TFault::Slow, TSketraCloud::kProjectRequestFailed},
      {"not a record", TFault::NotARecord, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FaultyService service(c.Fault);
    finish_.reset();
    auto cloud = Client(service);
    cloud->DownPaperProject(1);
    ASSERT_TRUE(WaitUntil([this] { return finish_.has_value(); }, 20000));
    EXPECT_EQ(*finish_, (QPair<qint32, qint32>{c.Finish, 0}));
    EXPECT_NE(cloud->LastError()->ErrorID(), 0);
  }
}

TEST_F(CloudClientFaults, FilesCutShortLeaveTheGoodCopiesInPlaceAndAreNamed) {
  Write(Picture(), "good picture");
  Write(Archive(), "good archive");
  const auto onlyTheGoodCopies = [this] {
    EXPECT_EQ(Read(Picture()), QByteArray("good picture"));
    EXPECT_EQ(Read(Archive()), QByteArray("good archive"));
    // Nothing half written stays behind beside them.
    EXPECT_EQ(QDir(QFileInfo(Picture()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("1.png")});
    EXPECT_EQ(QDir(QFileInfo(Archive()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("7.zip")});
  };
  {
    SCOPED_TRACE("the base file is cut short");
    FaultyService service(TFault::CutFiles);
    auto cloud = Client(service);
    cloud->DownPaperProject(1);
    ASSERT_TRUE(WaitUntil([this] { return finish_.has_value(); }, 20000));
    // Without its picture the project cannot load: the download ends with the failure.
    EXPECT_EQ(*finish_, (QPair<qint32, qint32>{TSketraCloud::kBaseFileFailed, 0}));
    EXPECT_EQ(cloud->LastError()->GetShowErrorMsg(), QStringLiteral("错误：与服务器的连接中断(-18)"));
    const auto failed = cloud->FailedFiles();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].FileName, Picture());
    EXPECT_EQ(failed[0].PaperID, 0);
    onlyTheGoodCopies();
  }
  {
    SCOPED_TRACE("the picture is in the cache, the sheet's archive is cut short");
    finish_.reset();
    FaultyService service(
        TFault::CutFiles,
        QCryptographicHash::hash("good picture", QCryptographicHash::Md5).toHex().toStdString());
    auto cloud = Client(service);
    cloud->DownPaperProject(1);
    ASSERT_TRUE(WaitUntil([this] { return finish_.has_value(); }, 20000));
    // One sheet that does not come in leaves the project to load; it is named.
    EXPECT_EQ(*finish_, (QPair<qint32, qint32>{0, 1}));
    const auto failed = cloud->FailedFiles();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].FileName, Archive());
    EXPECT_EQ(failed[0].PaperID, 7);
    EXPECT_EQ(failed[0].Reason.ErrMsg, QStringLiteral("与服务器的连接中断"));
    onlyTheGoodCopies();
  }
}

TEST_F(CloudClientFaults, AWholeAnswerReplacesTheFiles) {
  Write(Picture(), "old picture");
  FaultyService service(TFault::None);
  auto cloud = Client(service);
  cloud->DownPaperProject(1);
  ASSERT_TRUE(WaitUntil([this] { return finish_.has_value(); }, 20000));
  EXPECT_EQ(*finish_, (QPair<qint32, qint32>{0, 1}));
  EXPECT_EQ(Read(Picture()), QByteArray("new content"));
  EXPECT_EQ(Read(Archive()), QByteArray("new content"));
}

TEST_F(CloudClientFaults, ATransportFailureLeavesAReasonAPersonUnderstands) {
  TSilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  httplib::Server failing;
  const auto fail = [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("internal error", "text/plain");
  };
  failing.Get(".*", fail);
  failing.Post(".*", fail);
  const int failingPort = failing.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { failing.listen_after_bind(); });
  struct TServerGone {
    httplib::Server& Server;
    std::thread& Thread;
    ~TServerGone() {
      Server.stop();
      Thread.join();
    }
  } serverGone{failing, serving};

  QTemporaryDir folder;
  const QString archive = folder.filePath(QStringLiteral("5.zip"));
  Write(archive, "archive");
  struct TServer {
    const char* Name;
    int Port;
    QString Shown;  // the last error's display text
  };
  const TServer servers[] = {
      {"nothing listens", UnusedLoopbackPort(), QStringLiteral("错误：无法连接到服务器(-7)")},
      {"connected, never answers", silent.Port(), QStringLiteral("错误：服务器没有响应(-28)")},
      {"status 500", failingPort, QStringLiteral("错误：服务器返回 HTTP 500(500)")},
  };
  struct TOperation {
    const char* Name;
    std::function<bool(TSketraCloud&)> Run;
  };
  const TOperation operations[] = {
      {"rename",
       [](TSketraCloud& c) { return c.UpdatePaperProperty(5, QStringLiteral("x"), QStringLiteral("1")); }},
      {"delete", [](TSketraCloud& c) { return c.DeletePaperLayer(1, 5); }},
      {"create",
       [](TSketraCloud& c) {
         TSketraConfigItem item;
         return c.CreateNewPaperLayer(1, QString(), QStringLiteral("1"), &item);
       }},
      {"upload", [&](TSketraCloud& c) { return c.UploadPaperConfig(1, 5, archive, false); }},
  };
  for (const TServer& server : servers) {
    SCOPED_TRACE(server.Name);
    auto cloud = std::make_unique<TSketraCloud>();
    cloud->SetBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(server.Port));
    cloud->SetUser(1, QStringLiteral("a"), QStringLiteral("token"));
    cloud->SetTimeOut(2000, 1000);
    for (const TOperation& operation : operations) {
      SCOPED_TRACE(operation.Name);
      cloud->ClearLastError();
      EXPECT_FALSE(operation.Run(*cloud));
      EXPECT_EQ(cloud->LastError()->GetShowErrorMsg(), server.Shown);
    }
  }
  EXPECT_TRUE(QFile::exists(archive)) << "an upload that never reached the service keeps its archive";
}

}  // namespace
