#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

#include "cloud/CloudClasses.h"
#include "cloud/FileDigest.h"
#include "cloud/TReqUploadPaperConfig.h"
#include "cloud/TRspUploadPaperConfig.h"
#include "cloud/TSketraCloud.h"
#include "host/TConfigPath.h"
#include "platform/http/TSyncHttpIntf.h"
#include "tests/common/CloudClientForService.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/common/FreePort.h"
#include "tests/host/ScopedEnv.h"

namespace {

// What the events of one client said, in order.
struct TEvents {
  QList<qint32> Progress;
  QList<QPair<qint32, qint32>> ProjectFinish;
  QList<QPair<qint32, qint32>> SheetFinish;

  void Attach(TSketraCloud& c) {
    c.SetOnProjectDownProgress([this](TSketraCloud*, qint32 p) { Progress.append(p); });
    c.SetOnProjectDownFinish([this](TSketraCloud*, qint32 e, qint32 id) { ProjectFinish.append({e, id}); });
    c.SetOnConfigDownloadFinish([this](TSketraCloud*, qint32 e, qint32 id) { SheetFinish.append({e, id}); });
  }
  void Clear() {
    Progress.clear();
    ProjectFinish.clear();
    SheetFinish.clear();
  }
};

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class SketraCloudIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCloudClasses(); }

  void SetUp() override {
    QString error;
    ASSERT_TRUE(service_.Start(&error)) << error.toStdString();
    appdata_ = std::make_unique<ScopedEnv>("APPDATA", data_.path().toUtf8());
    cloud_ = MakeClient(TCloudServiceProcess::kAlice, service_.AliceToken);
    events_.Attach(*cloud_);
  }

  std::unique_ptr<TSketraCloud> MakeClient(qint32 AUser, const QString& AToken) {
    return MakeCloudClient(service_, AUser, AToken);
  }

  void DownloadProject(qint32 AProjectID) {
    events_.Clear();
    cloud_->DownPaperProject(AProjectID);
    ASSERT_TRUE(WaitUntil([this] { return !events_.ProjectFinish.isEmpty(); }));
  }

  void DownloadSheet(qint32 APaperID) {
    events_.Clear();
    cloud_->DownloadConfig(APaperID);
    ASSERT_TRUE(WaitUntil([this] { return !events_.SheetFinish.isEmpty(); }));
  }

  QString BaseFile() const { return TConfigPath::Instance().PaperCachePath() + QStringLiteral("1.png"); }
  QString Archive(qint32 APaperID) const {
    return TConfigPath::Instance().ProjectPath(TCloudServiceProcess::kAlice, TCloudServiceProcess::kProject) +
           QString::number(APaperID) + QStringLiteral(".zip");
  }

  void Sql(const char* AStatement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(service_.DbFile().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, AStatement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  qint32 CreateAndUpload(const QByteArray& ABytes) {
    TSketraConfigItem item;
    EXPECT_TRUE(cloud_->CreateNewPaperLayer(TCloudServiceProcess::kProject, QStringLiteral("ignored"),
                                            QStringLiteral("4294967040"), &item));
    const QString file = data_.filePath(QString::number(item.PaperID()) + QStringLiteral(".zip"));
    WriteAll(file, ABytes);
    EXPECT_TRUE(cloud_->UploadPaperConfig(TCloudServiceProcess::kProject, item.PaperID(), file, true))
        << cloud_->LastError()->GetShowErrorMsg().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    return item.PaperID();
  }

  TCloudServiceProcess service_{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir data_;
  std::unique_ptr<ScopedEnv> appdata_;
  std::unique_ptr<TSketraCloud> cloud_;
  TEvents events_;
};

TEST_F(SketraCloudIntegration, ProjectDownloadFetchesBaseFileAndCountsEverySheet) {
  DownloadProject(TCloudServiceProcess::kProject);
  EXPECT_EQ(events_.ProjectFinish, (QList<QPair<qint32, qint32>>{{0, 1}}));
  // The base file's percentages, then one step per sheet; both demo sheets have no archive yet.
  ASSERT_GE(events_.Progress.size(), 3);
  EXPECT_EQ(events_.Progress.mid(events_.Progress.size() - 2), (QList<qint32>{150, 200}));
  EXPECT_EQ(events_.Progress[events_.Progress.size() - 3], 100);
  EXPECT_TRUE(std::is_sorted(events_.Progress.begin(), events_.Progress.end()));

  const auto info = cloud_->PaperProjectInfo();
  EXPECT_EQ(info->ProjectID(), 1);
  EXPECT_EQ(info->ProjectName(), QStringLiteral("示例楼层平面"));
  ASSERT_EQ(info->PaperList()->Count(), 2);
  EXPECT_EQ(info->PaperList()->GetItem(0)->CreatorOstrelID(), TCloudServiceProcess::kAlice);
  EXPECT_EQ(GetFileMD5(BaseFile()), info->md5());
  EXPECT_FALSE(QFile::exists(Archive(TCloudServiceProcess::kAliceSheet)));
}

TEST_F(SketraCloudIntegration, SheetWithoutArchiveStillReportsItsEnd) {
  // The demo's sheets were never uploaded: the record is all there is, and the end is reported.
  DownloadSheet(TCloudServiceProcess::kBobSheet);
  EXPECT_EQ(events_.SheetFinish, (QList<QPair<qint32, qint32>>{{0, TCloudServiceProcess::kBobSheet}}));
  EXPECT_FALSE(QFile::exists(Archive(TCloudServiceProcess::kBobSheet)));
}

TEST_F(SketraCloudIntegration, CachedBaseFileWithMatchingDigestIsKept) {
  DownloadProject(TCloudServiceProcess::kProject);
  // A digest that differs only in letter case still matches: no base file percentages this time.
  Sql("UPDATE projects SET md5 = upper(md5)");
  DownloadProject(TCloudServiceProcess::kProject);
  EXPECT_EQ(events_.ProjectFinish, (QList<QPair<qint32, qint32>>{{0, 1}}));
  EXPECT_EQ(events_.Progress, (QList<qint32>{150, 200}));
  EXPECT_EQ(cloud_->PaperProjectInfo()->md5(), cloud_->PaperProjectInfo()->md5().toUpper());

  // A damaged cache is fetched again.
  const QByteArray good = ReadAll(BaseFile());
  WriteAll(BaseFile(), "damaged");
  DownloadProject(TCloudServiceProcess::kProject);
  EXPECT_TRUE(events_.Progress.contains(100));
  EXPECT_EQ(ReadAll(BaseFile()), good);
}

TEST_F(SketraCloudIntegration, ProjectWithoutSheetsFinishesWithoutSheetProgress) {
  const QString picture = data_.filePath(QStringLiteral("plan.png"));
  WriteAll(picture, "not really a picture");
  const qint32 id =
      service_
          .Admin({QStringLiteral("add-project"), QStringLiteral("--store"), service_.Store(),
                  QStringLiteral("空项目"), QStringLiteral("示例设计组"), QStringLiteral("alice"), picture})
          .toInt();
  ASSERT_GT(id, 1);
  DownloadProject(id);
  EXPECT_EQ(events_.ProjectFinish, (QList<QPair<qint32, qint32>>{{0, id}}));
  for (qint32 p : events_.Progress) EXPECT_LE(p, 100);
  EXPECT_EQ(ReadAll(TConfigPath::Instance().PaperCachePath() + QString::number(id) + QStringLiteral(".png")),
            QByteArray("not really a picture"));
}

TEST_F(SketraCloudIntegration, CreateUploadAndDownloadAgain) {
  const QByteArray archive("PK\x05\x06" + QByteArray(18, '\0'));
  const qint32 id = CreateAndUpload(archive);
  ASSERT_GT(id, 2);

  DownloadSheet(id);
  EXPECT_EQ(events_.SheetFinish, (QList<QPair<qint32, qint32>>{{0, id}}));
  EXPECT_EQ(ReadAll(Archive(id)), archive);
  // A sheet the client did not know yet is added to the project record.
  const auto info = cloud_->PaperProjectInfo();
  ASSERT_EQ(info->PaperList()->Count(), 1);
  EXPECT_EQ(info->PaperList()->GetItem(0)->PaperID(), id);
  EXPECT_GT(info->PaperList()->GetItem(0)->UploadTime(), 0);

  // The whole project now brings the archive along; three sheets count in thirds.
  QFile::remove(Archive(id));
  DownloadProject(TCloudServiceProcess::kProject);
  EXPECT_EQ(events_.Progress.mid(events_.Progress.size() - 3), (QList<qint32>{133, 166, 200}));
  EXPECT_EQ(ReadAll(Archive(id)), archive);
}

TEST_F(SketraCloudIntegration, RenameAnUploadedSheet) {
  const qint32 id = CreateAndUpload("first");
  ASSERT_TRUE(cloud_->UpdatePaperProperty(id, QStringLiteral("水电 & 暖通=2"), QStringLiteral("4278220032")));
  DownloadProject(TCloudServiceProcess::kProject);
  const auto info = cloud_->PaperProjectInfo();
  const TSketraConfigItem* item = info->PaperList()->GetItem(2);
  EXPECT_EQ(item->PaperID(), id);
  EXPECT_EQ(item->PaperName(), QStringLiteral("水电 & 暖通=2"));
  EXPECT_EQ(item->Color(), QStringLiteral("4278220032"));
}

TEST_F(SketraCloudIntegration, DeleteThenTheSheetIsGone) {
  const qint32 id = CreateAndUpload("bytes");
  ASSERT_TRUE(cloud_->DeletePaperLayer(TCloudServiceProcess::kProject, id));
  DownloadSheet(id);
  ASSERT_EQ(events_.SheetFinish.size(), 1);
  EXPECT_EQ(events_.SheetFinish[0].second, id);
  EXPECT_NE(events_.SheetFinish[0].first, 0);
  EXPECT_EQ(cloud_->LastError()->ErrorID(), events_.SheetFinish[0].first);
}

TEST_F(SketraCloudIntegration, RefusedRequestsKeepTheServiceError) {
  auto stranger = MakeClient(TCloudServiceProcess::kAlice, QStringLiteral("not-a-token"));
  EXPECT_FALSE(stranger->DeletePaperLayer(1, TCloudServiceProcess::kAliceSheet));
  EXPECT_EQ(stranger->LastError()->ErrorID(), 1001);
  EXPECT_FALSE(stranger->LastError()->ErrMsg().isEmpty());
  EXPECT_TRUE(stranger->LastError()->GetShowErrorMsg().startsWith(QStringLiteral("错误：")));

  // A token of another user does not pass for this one.
  auto impostor = MakeClient(TCloudServiceProcess::kAlice, service_.BobToken);
  EXPECT_FALSE(impostor->UpdatePaperProperty(TCloudServiceProcess::kAliceSheet, QStringLiteral("x"),
                                             QStringLiteral("4278190080")));
  EXPECT_EQ(impostor->LastError()->ErrorID(), 1001);

  // Only the creator changes a sheet; the group manager may delete it.
  auto bob = MakeClient(TCloudServiceProcess::kBob, service_.BobToken);
  EXPECT_FALSE(bob->UpdatePaperProperty(TCloudServiceProcess::kAliceSheet, QStringLiteral("mine"),
                                        QStringLiteral("4278190080")));
  EXPECT_EQ(bob->LastError()->ErrorID(), 1005);
  EXPECT_FALSE(bob->DeletePaperLayer(1, TCloudServiceProcess::kAliceSheet));
  EXPECT_EQ(bob->LastError()->ErrorID(), 1005);
  const QString file = data_.filePath(QStringLiteral("1.zip"));
  WriteAll(file, "bob's");
  EXPECT_FALSE(bob->UploadPaperConfig(1, TCloudServiceProcess::kAliceSheet, file, false));
  EXPECT_EQ(bob->LastError()->ErrorID(), 1005);
  EXPECT_TRUE(QFile::exists(file));  // refused before the archive was sent
  EXPECT_TRUE(cloud_->DeletePaperLayer(1, TCloudServiceProcess::kBobSheet));

  events_.Attach(*stranger);
  events_.Clear();
  stranger->DownPaperProject(1);
  ASSERT_TRUE(WaitUntil([this] { return !events_.ProjectFinish.isEmpty(); }));
  EXPECT_EQ(events_.ProjectFinish, (QList<QPair<qint32, qint32>>{{1001, 0}}));
  EXPECT_EQ(stranger->LastError()->ErrorID(), 1001);
}

TEST_F(SketraCloudIntegration, NothingListeningGives7001AndTheTransportCode) {
  QStringList logged;
  static QStringList* sink = nullptr;
  sink = &logged;
  const QtMessageHandler old =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });

  cloud_->SetBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(UnusedLoopbackPort()));
  DownloadProject(1);
  EXPECT_EQ(events_.ProjectFinish, (QList<QPair<qint32, qint32>>{{7001, 0}}));

  EXPECT_FALSE(cloud_->UpdatePaperProperty(1, QStringLiteral("x"), QStringLiteral("1")));
  const qint32 code = cloud_->LastError()->ErrorID();
  EXPECT_NE(code, 0);
  EXPECT_EQ(cloud_->LastError()->ErrMsg(), QStringLiteral("无法连接到服务器"));

  DownloadSheet(5);
  EXPECT_EQ(events_.SheetFinish, (QList<QPair<qint32, qint32>>{{code, 5}}));

  const QString file = data_.filePath(QStringLiteral("5.zip"));
  WriteAll(file, "kept");
  EXPECT_FALSE(cloud_->UploadPaperConfig(1, 5, file, false));
  EXPECT_TRUE(QFile::exists(file));  // the archive goes only once the service has it

  qInstallMessageHandler(old);
  ASSERT_FALSE(logged.isEmpty());
  for (const QString& line : logged) EXPECT_FALSE(line.contains(service_.AliceToken)) << line.toStdString();
}

TEST_F(SketraCloudIntegration, ServiceServesOnlyItsOwnStoreAndBindsEveryValue) {
  TSyncHttpIntf http;
  const QString base = service_.BaseURL;
  // Only bare names of the store are served; anything else is not found.
  for (const char* path : {"/files/../db.sqlite", "/files/%2e%2e%2fdb.sqlite", "/files/db.sqlite",
                           "/files/00000000000000000000000000000000.zip"}) {
    EXPECT_FALSE(http.Get(base + QString::fromLatin1(path), QString())) << path;
    EXPECT_EQ(http.ResponseCode(), 404) << path;
  }
  // The object store takes a body only for a slot it handed out, and only with the announced digest.
  EXPECT_FALSE(http.Put(base + QStringLiteral("/oss/00000000000000000000000000000000"), "x", 1));
  EXPECT_EQ(http.ResponseCode(), 404);
  TReqUploadPaperConfig step1;
  step1.SetSign(service_.AliceToken);
  step1.SetOstrelID(TCloudServiceProcess::kAlice);
  step1.SetProjectID(1);
  step1.SetTwodID(TCloudServiceProcess::kAliceSheet);
  step1.SetFileName(QStringLiteral("../../etc/passwd"));
  step1.Setmd5(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  TRspUploadPaperConfig slot;
  ASSERT_TRUE(cloud_->Call(QStringLiteral("/project/upload2dfile.action"), step1, slot).Ok);
  EXPECT_FALSE(http.Put(slot.OssUrl(), "not empty", 9));
  EXPECT_EQ(http.ResponseCode(), 400);
  EXPECT_TRUE(http.Put(slot.OssUrl(), "", 0));

  // Text that would change a spliced statement is only ever a value.
  auto sly = MakeClient(TCloudServiceProcess::kAlice, QStringLiteral("' OR '1'='1"));
  EXPECT_FALSE(sly->DeletePaperLayer(1, TCloudServiceProcess::kAliceSheet));
  EXPECT_EQ(sly->LastError()->ErrorID(), 1001);
  EXPECT_TRUE(cloud_->UpdatePaperProperty(TCloudServiceProcess::kAliceSheet,
                                          QStringLiteral("x'); DROP TABLE sheets; --"),
                                          QStringLiteral("4278190080")));
  DownloadProject(1);
  EXPECT_EQ(cloud_->PaperProjectInfo()->PaperList()->GetItem(0)->PaperName(),
            QStringLiteral("x'); DROP TABLE sheets; --"));
}

// A service that answers the upload steps as the test needs, to see the client's side of failures the
// reference service never produces. "{base}" in the store address stands for the service's own.
class ScriptedService {
 public:
  explicit ScriptedService(std::string AOssUrl, std::string AFinished) {
    server_.Get("/project/upload2dfile.action",
                [this, AOssUrl](const httplib::Request&, httplib::Response& res) {
                  std::string url = AOssUrl;
                  if (const size_t at = url.find("{base}"); at != std::string::npos)
                    url.replace(at, 6, Base().toStdString());
                  res.set_content(R"({"errorid":0,"ossurl":")" + url + R"("})", "application/json");
                });
    // Whatever is put anywhere is counted; only the slot takes it.
    server_.Put(".*", [this](const httplib::Request& req, httplib::Response& res) {
      ++puts_;
      res.status = req.path == "/oss/slot" ? 200 : 404;
    });
    server_.Get("/project/upload2dfilefinished.action",
                [this, AFinished](const httplib::Request&, httplib::Response& res) {
                  ++finished_;
                  res.set_content(AFinished, "application/json");
                });
    server_.Get("/project/getshapepaperdis.action", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      res.set_content(R"({"errorid":0})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ScriptedService() {
    server_.stop();
    thread_.join();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  int Puts() const { return puts_; }
  int Finished() const { return finished_; }

 private:
  std::atomic<int> puts_{0};
  std::atomic<int> finished_{0};
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(SketraCloudIntegration, UploadWhoseLastStepFailsKeepsTheErrorAndTheArchive) {
  ScriptedService scripted("{base}/oss/slot", R"({"errorid":77,"errmsg":"空间已满"})");
  cloud_->SetBaseURL(scripted.Base());
  const QString file = data_.filePath(QStringLiteral("9.zip"));
  WriteAll(file, "archive");
  EXPECT_FALSE(cloud_->UploadPaperConfig(1, 9, file, true));
  EXPECT_EQ(cloud_->LastError()->ErrorID(), 77);
  EXPECT_EQ(cloud_->LastError()->GetShowErrorMsg(), QStringLiteral("错误：空间已满(77)"));
  // The service does not have the work: the local archive is its only copy.
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(SketraCloudIntegration, StoreAddressOfAnotherSchemeIsRefused) {
  ScriptedService scripted("file:///tmp/elsewhere", R"({"errorid":0})");
  cloud_->SetBaseURL(scripted.Base());
  const QString file = data_.filePath(QStringLiteral("9.zip"));
  WriteAll(file, "archive");
  EXPECT_FALSE(cloud_->UploadPaperConfig(1, 9, file, true));
  EXPECT_NE(cloud_->LastError()->ErrorID(), 0);
  EXPECT_FALSE(cloud_->LastError()->ErrMsg().isEmpty());
}

// The archive goes to the store address exactly as step 1 gave it. One that is missing, relative or
// of no web scheme is refused before anything is sent: the upload fails as a failed request does, the
// service hears nothing more, and the archive stays.
TEST_F(SketraCloudIntegration, StoreAddressThatIsNotAnAbsoluteWebAddressIsRefused) {
  for (const char* given : {"", " ", "/", "store/up?x=1", "/oss/slot", "//127.0.0.1/oss/slot",
                            "http:oss/slot", "http:///oss/slot", "file:///tmp/elsewhere"}) {
    SCOPED_TRACE(given);
    ScriptedService scripted(given, R"({"errorid":0})");
    cloud_->SetBaseURL(scripted.Base());
    const QString file = data_.filePath(QStringLiteral("9.zip"));
    WriteAll(file, "archive");
    EXPECT_FALSE(cloud_->UploadPaperConfig(1, 9, file, true));
    EXPECT_EQ(cloud_->LastError()->ErrorID(), TSyncHttpIntf::kUnsupportedScheme);
    EXPECT_FALSE(cloud_->LastError()->ErrMsg().isEmpty());
    EXPECT_EQ(scripted.Puts(), 0);
    EXPECT_EQ(scripted.Finished(), 0);
    EXPECT_TRUE(QFile::exists(file));
  }
  // An absolute address of the store is used as it came.
  ScriptedService scripted("{base}/oss/slot", R"({"errorid":0})");
  cloud_->SetBaseURL(scripted.Base());
  const QString file = data_.filePath(QStringLiteral("9.zip"));
  WriteAll(file, "archive");
  EXPECT_TRUE(cloud_->UploadPaperConfig(1, 9, file, true))
      << cloud_->LastError()->GetShowErrorMsg().toStdString();
  EXPECT_EQ(scripted.Puts(), 1);
  EXPECT_EQ(scripted.Finished(), 1);
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SketraCloudIntegration, FreeingWaitsForWorkersAndDropsTheirEvents) {
  ScriptedService scripted("{base}/oss/slot", "{}");
  cloud_->SetBaseURL(scripted.Base());
  cloud_->DownPaperProject(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  cloud_.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(events_.ProjectFinish.isEmpty());
}

TEST_F(SketraCloudIntegration, DownloadedFilesAreTheUsersAlone) {
  const qint32 id = CreateAndUpload("PK-archive-bytes");
  const mode_t saved = ::umask(0);
  DownloadProject(TCloudServiceProcess::kProject);
  ::umask(saved);
  for (const QString& file : {BaseFile(), Archive(id)}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file.toStdString();
  }
}

}  // namespace
