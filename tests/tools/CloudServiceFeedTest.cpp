#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <future>

#include "tests/common/CloudServiceProcess.h"
#include "tests/tools/RawHttp.h"

// The reference service's change feed: what each change of a sheet puts into it, the long poll, who
// may read it, pruning and a restart of the service.
namespace {

constexpr qint32 kBadToken = 1001;
constexpr qint32 kNoProject = 1003;

struct TCaller {
  qint32 User = 0;
  QString Token;
};

class CloudServiceFeed : public ::testing::Test {
 protected:
  void SetUp() override { Serve({}); }

  void Serve(const QStringList& AArgs) {
    FService.ServeArgs = AArgs;
    QString error;
    ASSERT_TRUE(FService.Start(&error)) << error.toStdString();
    Alice = {TCloudServiceProcess::kAlice, FService.AliceToken};
    Bob = {TCloudServiceProcess::kBob, FService.BobToken};
  }
  void Restart() {
    FService.Stop();
    QString error;
    ASSERT_TRUE(FService.Serve(&error)) << error.toStdString();
  }

  QJsonObject Call(const TCaller& ACaller, const QString& APath, const QString& AQuery,
                   const QByteArray& AMethod = "GET", int AMs = 20000) {
    const QString target = APath + QStringLiteral("?sign=") + ACaller.Token + QStringLiteral("&ostrelid=") +
                           QString::number(ACaller.User) + QLatin1Char('&') + AQuery;
    const TRawResponse r = AMethod == "POST"
                               ? RawRequest(FService.Port, "POST", target.toUtf8(), QByteArray(),
                                            {"Content-Type: application/x-www-form-urlencoded"}, AMs)
                               : RawRequest(FService.Port, AMethod, target.toUtf8(), QByteArray(), {}, AMs);
    EXPECT_EQ(r.Status, 200) << APath.toStdString();
    return QJsonDocument::fromJson(r.Body).object();
  }
  QJsonObject Feed(const TCaller& ACaller, qint64 AAfter, int AWaitMs = 0, qint32 AProject = 1) {
    QString q = QStringLiteral("projectid=%1&wait=%2").arg(AProject).arg(AWaitMs);
    if (AAfter >= 0) q += QStringLiteral("&after=%1").arg(AAfter);
    return Call(ACaller, QStringLiteral("/project/changes.action"), q, "GET", AWaitMs + 20000);
  }
  qint64 Last(const TCaller& ACaller, qint32 AProject = 1) {
    return Feed(ACaller, -1, 0, AProject).value(QStringLiteral("last")).toInteger();
  }
  qint32 Create(const TCaller& ACaller, qint32 AProject = 1) {
    const QJsonObject o = Call(ACaller, QStringLiteral("/project/create2dconfigfile.action"),
                               QStringLiteral("projectid=%1&color=4294901760&papername=").arg(AProject));
    // The record comes as a string holding its JSON.
    return QJsonDocument::fromJson(o.value(QStringLiteral("configfile")).toString().toUtf8())
        .object()
        .value(QStringLiteral("paperid"))
        .toInt();
  }
  void Upload(const TCaller& ACaller, qint32 ASheet, const QByteArray& ABody) {
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(ABody, QCryptographicHash::Md5).toHex());
    const QJsonObject slot =
        Call(ACaller, QStringLiteral("/project/upload2dfile.action"),
             QStringLiteral("projectid=1&filename=a.zip&md5=%1&twodid=%2").arg(md5).arg(ASheet));
    const QByteArray path = QUrl(slot.value(QStringLiteral("ossurl")).toString()).path().toUtf8();
    ASSERT_EQ(RawRequest(FService.Port, "PUT", path, ABody).Status, 200);
    EXPECT_EQ(Call(ACaller, QStringLiteral("/project/upload2dfilefinished.action"),
                   QStringLiteral("twodid=%1&isnew=1").arg(ASheet))
                  .value(QStringLiteral("errorid"))
                  .toInt(-1),
              0);
  }
  void Rename(const TCaller& ACaller, qint32 ASheet, const QString& AName, const QString& AColor) {
    EXPECT_EQ(Call(ACaller, QStringLiteral("/project/update-2d-configfile.action"),
                   QStringLiteral("twodid=%1&papername=%2&color=%3").arg(ASheet).arg(AName, AColor), "POST")
                  .value(QStringLiteral("errorid"))
                  .toInt(-1),
              0);
  }
  void Delete(const TCaller& ACaller, qint32 ASheet) {
    EXPECT_EQ(
        Call(ACaller, QStringLiteral("/project/deletesketra.action"), QStringLiteral("twodid=%1").arg(ASheet))
            .value(QStringLiteral("errorid"))
            .toInt(-1),
        0);
  }
  static QStringList Kinds(const QJsonObject& APage, qint32 ASheet) {
    QStringList out;
    for (const QJsonValue& e : APage.value(QStringLiteral("events")).toArray())
      if (e.toObject().value(QStringLiteral("twodid")).toInt() == ASheet)
        out << e.toObject().value(QStringLiteral("kind")).toString();
    return out;
  }
  static qint32 Error(const QJsonObject& APage) { return APage.value(QStringLiteral("errorid")).toInt(-1); }

  // A second group and project that only carol belongs to; carol's token.
  TCaller AddCarolsProject() {
    const QString pw = FService.Folder() + QStringLiteral("/carol.pw");
    QFile f(pw);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("carol-password-1");
    f.close();
    FService.Admin({QStringLiteral("add-user"), QStringLiteral("carol"), QStringLiteral("Carol"),
                    QStringLiteral("--password-file"), pw});
    FService.Admin({QStringLiteral("add-group"), QStringLiteral("carols"), QStringLiteral("carol")});
    const QStringList pictures =
        QDir(FService.Store()).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")});
    EXPECT_FALSE(pictures.isEmpty());
    const QString id =
        FService.Admin({QStringLiteral("add-project"), QStringLiteral("--store"), FService.Store(),
                        QStringLiteral("P2"), QStringLiteral("carols"), QStringLiteral("carol"),
                        QDir(FService.Store()).filePath(pictures.value(0))});
    EXPECT_EQ(id, QStringLiteral("2"));
    const QString tokenFile = FService.Folder() + QStringLiteral("/carol.token");
    FService.Admin({QStringLiteral("token"), QStringLiteral("carol"), QStringLiteral("--out"), tokenFile});
    QFile t(tokenFile);
    EXPECT_TRUE(t.open(QIODevice::ReadOnly));
    return TCaller{3, QString::fromLatin1(t.readAll()).trimmed()};
  }

  TCloudServiceProcess FService{QStringLiteral(CLOUD_SERVICE_PATH)};
  TCaller Alice, Bob;
};

TEST_F(CloudServiceFeed, EachChangeOfASheetIsAnEventWithItsSheetInOrder) {
  const qint64 start = Last(Alice);
  const qint32 sheet = Create(Bob);
  ASSERT_GT(sheet, 0);
  Upload(Bob, sheet, "first archive");
  Rename(Bob, sheet, QStringLiteral("Bob's"), QStringLiteral("4294901760"));
  Rename(Bob, sheet, QStringLiteral("Bob's"), QStringLiteral("4278190335"));  // colour only
  Delete(Bob, sheet);

  const QJsonObject page = Feed(Alice, start);
  EXPECT_EQ(Error(page), 0);
  EXPECT_FALSE(page.value(QStringLiteral("reload")).toBool());
  EXPECT_EQ(Kinds(page, sheet), (QStringList{"created", "changed", "renamed", "changed", "deleted"}));
  qint64 previous = start;
  for (const QJsonValue& e : page.value(QStringLiteral("events")).toArray()) {
    EXPECT_GT(e.toObject().value(QStringLiteral("seq")).toInteger(), previous);
    previous = e.toObject().value(QStringLiteral("seq")).toInteger();
  }
  EXPECT_EQ(page.value(QStringLiteral("last")).toInteger(), previous);
  // Nothing newer: answered with none after the wait, and the number stays.
  QElapsedTimer t;
  t.start();
  const QJsonObject none = Feed(Alice, previous, 300);
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_TRUE(none.value(QStringLiteral("events")).toArray().isEmpty());
  EXPECT_EQ(none.value(QStringLiteral("last")).toInteger(), previous);
}

TEST_F(CloudServiceFeed, AWaitingFollowerIsAnsweredAsSoonAsAnEventComes) {
  const qint64 start = Last(Alice);
  QElapsedTimer t;
  t.start();
  auto waiting = std::async(std::launch::async, [&] { return Feed(Alice, start, 15000); });
  QThread::msleep(300);
  const qint32 sheet = Create(Bob);
  const QJsonObject page = waiting.get();
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(Kinds(page, sheet), QStringList{"created"});
  // Something newer than the caller's number already there: answered at once.
  t.restart();
  EXPECT_EQ(Kinds(Feed(Alice, start, 15000), sheet), QStringList{"created"});
  EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(CloudServiceFeed, OnlyMembersOfTheProjectsGroupWithAValidTokenReadIt) {
  const TCaller carol = AddCarolsProject();
  const qint64 start = Last(Alice);
  const qint32 carols = Create(carol, 2);
  ASSERT_GT(carols, 0);
  // Another project's events never reach this project's feed.
  EXPECT_TRUE(Kinds(Feed(Alice, start), carols).isEmpty());
  EXPECT_EQ(Kinds(Feed(carol, 0, 0, 2), carols), QStringList{"created"});

  struct TCase {
    const char* What;
    TCaller Caller;
    qint32 Project;
    qint32 Error;
  };
  const TCase cases[] = {
      {"a user outside the group", carol, 1, kNoProject},
      {"another group's project", Alice, 2, kNoProject},
      {"no such project", Alice, 99, kNoProject},
      {"a token that is no token", TCaller{1, QStringLiteral("0123456789abcdef")}, 1, kBadToken},
      {"another user's id beside the token", TCaller{2, Alice.Token}, 1, kBadToken},
  };
  for (const TCase& c : cases) {
    const QJsonObject page = Feed(c.Caller, 0, 0, c.Project);
    EXPECT_EQ(Error(page), c.Error) << c.What;
    EXPECT_FALSE(page.contains(QStringLiteral("events"))) << c.What;
  }

  // A revoked token, also when it is revoked while its follower waits.
  auto waiting = std::async(std::launch::async, [&] { return Feed(Bob, Last(Bob), 15000); });
  QThread::msleep(300);
  RawRequest(FService.Port, "POST", "/host/logout", ("sign=" + Bob.Token).toUtf8(),
             {"Content-Type: application/x-www-form-urlencoded"});
  Create(Alice);
  EXPECT_EQ(Error(waiting.get()), kBadToken);
  EXPECT_EQ(Error(Feed(Bob, 0)), kBadToken);
}

TEST_F(CloudServiceFeed, OldEventsArePrunedAndAFollowerThatFellBehindIsToldToReload) {
  FService.Stop();
  FService.ServeArgs = {QStringLiteral("--feed-size"), QStringLiteral("3")};
  Restart();
  const qint64 start = Last(Alice);
  QList<qint32> sheets;
  for (int i = 0; i < 5; ++i) sheets << Create(Bob);
  const QJsonObject behind = Feed(Alice, start, 5000);
  EXPECT_TRUE(behind.value(QStringLiteral("reload")).toBool());
  EXPECT_TRUE(behind.value(QStringLiteral("events")).toArray().isEmpty());
  const qint64 last = behind.value(QStringLiteral("last")).toInteger();
  // The newest three are kept: a follower just before them reads them.
  const QJsonObject kept = Feed(Alice, last - 3);
  EXPECT_FALSE(kept.value(QStringLiteral("reload")).toBool());
  EXPECT_EQ(kept.value(QStringLiteral("events")).toArray().size(), 3);
  EXPECT_TRUE(Feed(Alice, last - 4).value(QStringLiteral("reload")).toBool());
  // A number from another database (newer than anything here) asks for a reload too.
  EXPECT_TRUE(Feed(Alice, last + 100).value(QStringLiteral("reload")).toBool());
}

TEST_F(CloudServiceFeed, TheFeedSurvivesARestartAndItsNumbersOnlyGrow) {
  const qint64 start = Last(Alice);
  const qint32 sheet = Create(Bob);
  Restart();
  const QJsonObject page = Feed(Alice, start);
  EXPECT_EQ(Kinds(page, sheet), QStringList{"created"});
  const qint64 before = page.value(QStringLiteral("last")).toInteger();
  Delete(Bob, sheet);
  const QJsonObject after = Feed(Alice, before);
  ASSERT_EQ(Kinds(after, sheet), QStringList{"deleted"});
  EXPECT_GT(after.value(QStringLiteral("events"))
                .toArray()
                .at(0)
                .toObject()
                .value(QStringLiteral("seq"))
                .toInteger(),
            before);
}

}  // namespace
