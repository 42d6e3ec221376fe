#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/http/TSyncHttpIntf.h"
#include "tests/common/FreePort.h"
#include "tests/common/SilentServer.h"

namespace {

// A real HTTP server on a loopback port for the duration of a test.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hi " + req.get_param_value("who"), "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300000, 'x'), "application/octet-stream");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hello?who=again");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      res.set_content("late", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Put("/store", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(lock_);
      stored_ = req.body;
      res.status = 200;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    base_ = QStringLiteral("http://127.0.0.1:%1").arg(port_);
  }
  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  QString base_;
  std::mutex lock_;
  std::string stored_;
};

TEST_F(TransportTest, GetWithQuery) {
  TSyncHttpIntf http;
  ASSERT_TRUE(http.Get(base_ + QStringLiteral("/hello"), QStringLiteral("who=%E4%BD%A0")));
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(http.HttpRspData(), QStringLiteral("hi 你"));
  ASSERT_TRUE(http.Get(base_ + QStringLiteral("/to-hello"), QString()));
  EXPECT_EQ(http.HttpRspData(), QStringLiteral("hi again"));
}

TEST_F(TransportTest, FailuresGiveTheirCode) {
  TSyncHttpIntf http;
  EXPECT_FALSE(http.Get(base_ + QStringLiteral("/missing"), QString()));
  EXPECT_EQ(http.ResponseCode(), 404);

  const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(UnusedLoopbackPort());
  const THttpResult r = http.Send({THttpVerb::Get, closed, {}, {}, {}, false, {}});
  EXPECT_FALSE(r.Ok);
  EXPECT_LT(r.ResponseCode, 0);
  EXPECT_NE(r.ResponseCode, 0);
  EXPECT_FALSE(r.Error.contains(QStringLiteral("127.0.0.1")));
}

TEST_F(TransportTest, AFailureSaysWhatKindItIs) {
  TSilentServer silent;
  ASSERT_GT(silent.Port(), 0);
  struct TCase {
    const char* Name;
    QString URL;
    THttpFailure Failure;
    int Code;
  };
  const TCase cases[] = {
      {"nothing listens", QStringLiteral("http://127.0.0.1:%1/x").arg(UnusedLoopbackPort()),
       THttpFailure::CannotConnect, -7},
      {"connected, never answers", QStringLiteral("http://127.0.0.1:%1/x").arg(silent.Port()),
       THttpFailure::NoAnswer, -28},
      {"error status", base_ + QStringLiteral("/missing"), THttpFailure::Status, 404},
      {"not http", QStringLiteral("file:///etc/passwd"), THttpFailure::Address,
       TSyncHttpIntf::kUnsupportedScheme},
      {"answered", base_ + QStringLiteral("/hello"), THttpFailure::None, 200},
  };
  TSyncHttpIntf http;
  http.SetTimeOut(2000, 1000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const THttpResult r = http.Send({THttpVerb::Get, c.URL, {}, {}, {}, false, {}});
    EXPECT_EQ(r.Failure, c.Failure);
    EXPECT_EQ(r.ResponseCode, c.Code);
    EXPECT_EQ(r.Ok, c.Failure == THttpFailure::None);
  }
}

TEST_F(TransportTest, OnlyHttpAndHttpsAlsoOnRedirects) {
  TSyncHttpIntf http;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "no scheme"}) {
    EXPECT_FALSE(http.Get(QString::fromLatin1(url), QString())) << url;
    EXPECT_EQ(http.ResponseCode(), TSyncHttpIntf::kUnsupportedScheme) << url;
  }
  EXPECT_FALSE(http.Get(base_ + QStringLiteral("/to-file"), QString()));
  EXPECT_TRUE(http.HttpRspData().isEmpty());
  EXPECT_NE(http.ResponseCode(), 200);
}

TEST_F(TransportTest, DownloadIntoFileReportsPercentAndKeepsOldFileOnFailure) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("got.bin"));
  TSyncHttpIntf http;
  QList<int> seen;
  http.SetOnNotifyPercent([&seen](int, int percent, qint64) { seen.append(percent); });
  http.Get(base_ + QStringLiteral("/big"), QString(), file);
  EXPECT_EQ(http.ResponseCode(), 200);
  QFile got(file);
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  EXPECT_EQ(got.readAll(), QByteArray(300000, 'x'));
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  // A failed download leaves what was there.
  http.SetOnNotifyPercent({});
  http.Get(base_ + QStringLiteral("/missing"), QString(), file);
  EXPECT_EQ(http.ResponseCode(), 404);
  EXPECT_EQ(QFileInfo(file).size(), 300000);
}

TEST_F(TransportTest, PostFormEncodesEachLine) {
  TSyncHttpIntf http;
  ASSERT_TRUE(http.Post(base_ + QStringLiteral("/echo"), QStringLiteral("sign=a b\r\npapername=水=电&\r\n")));
  EXPECT_EQ(
      http.HttpRspData(),
      QStringLiteral("application/x-www-form-urlencoded|sign=a%20b&papername=%E6%B0%B4%3D%E7%94%B5%26"));
}

TEST_F(TransportTest, PutSendsTheBytes) {
  TSyncHttpIntf http;
  const QByteArray body("PK\x03\x04\x00zip", 8);
  ASSERT_TRUE(http.Put(base_ + QStringLiteral("/store"), body.constData(), body.size()));
  EXPECT_EQ(http.ResponseCode(), 200);
  std::lock_guard lock(lock_);
  EXPECT_EQ(QByteArray::fromStdString(stored_), body);
}

TEST_F(TransportTest, DisconnectEndsRunningExchanges) {
  TSyncHttpIntf http;
  THttpResult result;
  std::thread worker([&] {
    result = http.Send({THttpVerb::Get, base_ + QStringLiteral("/slow"), {}, {}, {}, false, {}});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  http.Disconnect();
  worker.join();
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.ResponseCode, TSyncHttpIntf::kAborted);
  // Later exchanges work again.
  EXPECT_TRUE(http.Get(base_ + QStringLiteral("/hello"), QString()));
}

TEST(TransportLibrary, HandsOutClientsByID) {
  TSyncHttpIntf* a = InitSyncHttp();
  TSyncHttpIntf* b = InitSyncHttp();
  ASSERT_NE(a, nullptr);
  const int first = a->ID();
  EXPECT_NE(first, b->ID());
  FreeSyncHttp(first);
  FreeSyncHttp(first);  // already gone: nothing happens
  FreeSyncHttp(b->ID());
}

}  // namespace
