#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <memory>
#include <optional>

#include "tests/common/CloudServiceProcess.h"
#include "tests/host/ScopedEnv.h"
#include "tests/tools/RawHttp.h"

// The reference service's upload steps broken off at each of their points: killed there, or the disk
// failing there. Whatever happens, the sheet downloads afterwards as one of its archives, whole, even
// after every unfinished upload has expired; and the next upload still goes through.
namespace {

// A day of the service's clock: enough to expire anything made before it.
constexpr int kLater = 24 * 3600;

class TFaultedService {
 public:
  TFaultedService() : FService(QStringLiteral(CLOUD_SERVICE_FAULTS_PATH)) {}

  bool Start(QString* AError) { return FService.Start(AError); }
  // Serves again with the fault armed (empty: none) and the clock AOffset seconds ahead.
  bool Serve(const QByteArray& AFault, int AOffset, QString* AError) {
    FService.Stop();
    ScopedEnv fault("SKETRA_SERVICE_FAULT",
                    AFault.isEmpty() ? std::nullopt : std::optional<QByteArray>(AFault));
    ScopedEnv clock("SKETRA_SERVICE_CLOCK_OFFSET", QByteArray::number(AOffset));
    return FService.Serve(AError);
  }
  void Stop() { FService.Stop(); }
  QString DbFile() const { return FService.DbFile(); }

  // An API call as Alice; nullopt when the service gave no answer or refused.
  std::optional<QJsonObject> Api(const QString& APath, const QString& AQuery) {
    const QString target = APath + QStringLiteral("?sign=") + FService.AliceToken +
                           QStringLiteral("&ostrelid=") + QString::number(TCloudServiceProcess::kAlice) +
                           QLatin1Char('&') + AQuery;
    const TRawResponse r = RawRequest(FService.Port, "GET", target.toUtf8());
    if (r.Status != 200) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(r.Body).object();
    if (o.value(QStringLiteral("errorid")).toInt(-1) != 0) return std::nullopt;
    return o;
  }
  // The three upload steps for Alice's sheet; false at the first that fails.
  bool Upload(const QByteArray& ABody, bool AFinish = true) {
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(ABody, QCryptographicHash::Md5).toHex());
    const auto slot =
        Api(QStringLiteral("/project/upload2dfile.action"),
            QStringLiteral("projectid=1&filename=a.zip&md5=") + md5 + QStringLiteral("&twodid=") +
                QString::number(TCloudServiceProcess::kAliceSheet));
    if (!slot) return false;
    const QByteArray path = QUrl(slot->value(QStringLiteral("ossurl")).toString()).path().toUtf8();
    if (RawRequest(FService.Port, "PUT", path, ABody).Status != 200) return false;
    if (!AFinish) return true;
    return Api(QStringLiteral("/project/upload2dfilefinished.action"),
               QStringLiteral("twodid=") + QString::number(TCloudServiceProcess::kAliceSheet))
        .has_value();
  }
  // The sheet's archive as a client downloads it: its record, then its file.
  TRawResponse Download() {
    const auto sheet = Api(QStringLiteral("/project/getsketra.action"),
                           QStringLiteral("twodid=") + QString::number(TCloudServiceProcess::kAliceSheet));
    if (!sheet) return {};
    return RawRequest(FService.Port, "GET",
                      QUrl(sheet->value(QStringLiteral("downurl")).toString()).path().toUtf8());
  }

 private:
  TCloudServiceProcess FService;
};

QByteArray Archive(char AMark) {
  QByteArray bytes(300 * 1024, AMark);
  bytes.prepend("PK\x03\x04");
  return bytes;
}

class CloudServiceFaults : public ::testing::TestWithParam<const char*> {};

TEST_P(CloudServiceFaults, TheSheetKeepsAWholeArchive) {
  const QByteArray v1 = Archive('1'), v2 = Archive('2'), v3 = Archive('3');
  for (const char* kind : {"kill", "full", "ioerror"}) {
    SCOPED_TRACE(kind);
    TFaultedService service;
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    ASSERT_TRUE(service.Upload(v1));
    // An upload left unfinished, so that the next first step has one to expire.
    ASSERT_TRUE(service.Upload(Archive('s'), false));

    ASSERT_TRUE(service.Serve(QByteArray(GetParam()) + ':' + kind, kLater, &error)) << error.toStdString();
    EXPECT_FALSE(service.Upload(v2)) << "the fault did not fire";

    // Later still every upload slot left over has expired, and the sweep has run.
    ASSERT_TRUE(service.Serve(QByteArray(), 3 * kLater, &error)) << error.toStdString();
    ASSERT_TRUE(service.Upload(Archive('x'), false));
    const TRawResponse got = service.Download();
    EXPECT_EQ(got.Status, 200);
    EXPECT_TRUE(got.Body == v1 || got.Body == v2) << got.Body.size() << " bytes";

    ASSERT_TRUE(service.Upload(v3));
    EXPECT_TRUE(service.Download().Body == v3);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, CloudServiceFaults,
                         ::testing::Values("expire:begun", "expire:selected", "expire:deleted",
                                           "expire:committed", "expire:file-removed", "put:stored",
                                           "put:filled", "finish:begun", "finish:sheet-set",
                                           "finish:slot-used", "finish:old-dropped", "finish:committed",
                                           "finish:file-removed"),
                         [](const ::testing::TestParamInfo<const char*>& AInfo) {
                           std::string name;
                           for (const char* c = AInfo.param; *c != 0; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// A database written by a build that could stop between the two changes of a finished upload: the
// sheet's file is that of an upload still marked unfinished. Expiry must not take the file away,
// and the sheet must still take new uploads.
TEST(CloudServiceHalfFinished, ExpiryKeepsTheFileASheetUses) {
  const QByteArray v1 = Archive('1'), v2 = Archive('2');
  TFaultedService service;
  QString error;
  ASSERT_TRUE(service.Start(&error)) << error.toStdString();
  ASSERT_TRUE(service.Upload(v1));
  service.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(service.DbFile()).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE slots SET used = 0", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);

  ASSERT_TRUE(service.Serve(QByteArray(), kLater, &error)) << error.toStdString();
  ASSERT_TRUE(service.Upload(Archive('x'), false));  // sweeps the old slot
  EXPECT_TRUE(service.Download().Body == v1);
  ASSERT_TRUE(service.Serve(QByteArray(), 2 * kLater, &error)) << error.toStdString();
  ASSERT_TRUE(service.Upload(v2));
  EXPECT_TRUE(service.Download().Body == v2);
}

}  // namespace
