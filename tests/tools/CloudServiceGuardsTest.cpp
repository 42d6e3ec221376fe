#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/common/CloudServiceProcess.h"
#include "tests/tools/RawHttp.h"

// The reference service against clients that misbehave: slow heads, bodies it should never read,
// uploads finished twice or out of order, uploads never finished.
namespace {

class CloudServiceGuards : public ::testing::Test {
 protected:
  void Start(const QStringList& AServeArgs = {}) {
    service_.ServeArgs = AServeArgs;
    QString error;
    ASSERT_TRUE(service_.Start(&error)) << error.toStdString();
  }

  QByteArray Api(const QString& APath, const QString& AQuery) {
    const QString target =
        APath +
        QStringLiteral("?sign=%1&ostrelid=%2&").arg(service_.AliceToken).arg(TCloudServiceProcess::kAlice) +
        AQuery;
    const TRawResponse r = RawRequest(service_.Port, "GET", target.toUtf8());
    EXPECT_EQ(r.Status, 200) << target.toStdString();
    return r.Body;
  }
  static QString Field(const QByteArray& AJson, const char* AKey) {
    return QJsonDocument::fromJson(AJson).object().value(QLatin1String(AKey)).toVariant().toString();
  }
  static QByteArray Path(const QString& AUrl) { return QUrl(AUrl).path().toUtf8(); }

  // Step 1 of an upload of ABody to Alice's sheet: the store address to put it to.
  QString Slot(const QByteArray& ABody) {
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(ABody, QCryptographicHash::Md5).toHex());
    return Field(Api(QStringLiteral("/project/upload2dfile.action"),
                     QStringLiteral("projectid=1&twodid=%1&md5=%2&filename=a.zip")
                         .arg(TCloudServiceProcess::kAliceSheet)
                         .arg(md5)),
                 "ossurl");
  }
  int Put(const QString& AUrl, const QByteArray& ABody) {
    return RawRequest(service_.Port, "PUT", Path(AUrl), ABody).Status;
  }
  QByteArray Finish() {
    return Api(QStringLiteral("/project/upload2dfilefinished.action"),
               QStringLiteral("twodid=%1").arg(TCloudServiceProcess::kAliceSheet));
  }
  QByteArray SheetContent() {
    const QString url = Field(Api(QStringLiteral("/project/getsketra.action"),
                                  QStringLiteral("twodid=%1").arg(TCloudServiceProcess::kAliceSheet)),
                              "downurl");
    return RawRequest(service_.Port, "GET", Path(url)).Body;
  }
  int StoreFiles() const { return static_cast<int>(QDir(service_.Store()).entryList(QDir::Files).size()); }

  TCloudServiceProcess service_{QStringLiteral(CLOUD_SERVICE_PATH)};
};

TEST_F(CloudServiceGuards, SlowHeadsAreDroppedAndOthersAreStillServed) {
  // Fewer workers than slow clients: without a deadline on the head they would hold every worker.
  Start({QStringLiteral("--head-timeout"), QStringLiteral("1000"), QStringLiteral("--workers"),
         QStringLiteral("2")});
  constexpr int kSlow = 6;
  std::vector<std::unique_ptr<TRawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<TRawConnection>(service_.Port));
    ASSERT_TRUE(slow.back()->Send("GET /files/0123456789abcdef0123456789abcdef.zip HTTP/1.1\r\n"));
  }
  std::atomic<int> dropped{0};
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    // One header line per slow client every 200 ms, for up to 40 s, until the service drops it.
    std::vector<bool> gone(kSlow, false);
    for (int round = 0; round < 200 && !stop && dropped < kSlow; ++round) {
      for (int i = 0; i < kSlow; ++i) {
        if (gone[i]) continue;
        if (slow[i]->ClosedByPeer(0) || !slow[i]->Send("X-Slow: 1\r\n")) {
          gone[i] = true;
          ++dropped;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int i = 0; i < 10; ++i) {
    const TRawResponse r = RawRequest(service_.Port, "GET", "/files/0123456789abcdef0123456789abcdef.zip");
    EXPECT_EQ(r.Status, 404) << "request " << i << " was not answered";
  }
  trickle.join();
  stop = true;
  EXPECT_EQ(dropped, kSlow);
}

TEST_F(CloudServiceGuards, BodiesAreRefusedBeforeTheyAreRead) {
  Start();
  // Each announces a body it never sends: an answer can only come from a check made before reading.
  struct TCase {
    const char* Name;
    QByteArray Method;
    QByteArray Target;
    QByteArray Length;
    int Status;
  };
  const QString slot = Slot("x");
  const std::vector<TCase> cases = {
      {"unknown store address", "PUT", "/oss/0123456789abcdef0123456789abcdef", "250000000", 404},
      {"archive above the limit", "PUT", Path(slot), "300000000", 413},
      {"form larger than a form", "POST", "/host/login", "10000000", 413},
      {"length that is no number", "POST", "/host/logout", "12abc", 413},
  };
  for (const TCase& c : cases) {
    const TRawResponse r =
        RawRequest(service_.Port, c.Method, c.Target, QByteArray(), {"Content-Length: " + c.Length});
    EXPECT_EQ(r.Status, c.Status) << c.Name;
  }
  EXPECT_EQ(StoreFiles(), 1) << "only the project's picture";
}

TEST_F(CloudServiceGuards, FinishingAgainOrLateNeverWalksTheSheetBack) {
  Start();
  const QString older = Slot("older");
  const QString newer = Slot("newer");
  ASSERT_EQ(Put(newer, "newer"), 200);
  const QByteArray first = Finish();
  ASSERT_EQ(Field(first, "errorid"), QStringLiteral("0")) << first.toStdString();
  EXPECT_EQ(SheetContent(), QByteArray("newer"));

  // The older upload can no longer become the sheet's file, and finishing again answers the same.
  EXPECT_EQ(Put(older, "older"), 404);
  const QByteArray again = Finish();
  EXPECT_EQ(Field(again, "errorid"), QStringLiteral("0"));
  EXPECT_EQ(Field(again, "ossurl"), Field(first, "ossurl"));
  EXPECT_EQ(SheetContent(), QByteArray("newer"));

  // A later upload still replaces it, and the replaced file leaves the store.
  const int before = StoreFiles();
  ASSERT_EQ(Put(Slot("newest"), "newest"), 200);
  EXPECT_EQ(Field(Finish(), "errorid"), QStringLiteral("0"));
  EXPECT_EQ(SheetContent(), QByteArray("newest"));
  EXPECT_EQ(StoreFiles(), before);
}

TEST_F(CloudServiceGuards, UnfinishedUploadsExpireWithTheirFiles) {
  Start({QStringLiteral("--upload-lifetime"), QStringLiteral("1")});
  const int before = StoreFiles();
  const QString abandoned = Slot("abandoned");
  ASSERT_EQ(Put(abandoned, "abandoned"), 200);
  EXPECT_EQ(StoreFiles(), before + 1);
  QThread::msleep(2200);
  Slot("next");  // a new upload sweeps the expired ones
  EXPECT_EQ(StoreFiles(), before);
  EXPECT_EQ(Put(abandoned, "abandoned"), 404);
}

TEST_F(CloudServiceGuards, DatabaseAndStoreAreTheOwnersOnly) {
  Start();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(service_.DbFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(service_.Store()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
