#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "tests/common/CloudServiceProcess.h"
#include "tests/tools/RawHttp.h"

// A bounded load on the reference service over loopback: fixed counts of project downloads from
// parallel clients, alone, beside clients that trickle their request heads, and beside sign-ins.
// It checks that every request is answered; the figures it prints (requests per second, 95th
// percentile latency) are for reading, not asserted.
namespace {

using TClock = std::chrono::steady_clock;

constexpr int kClients = 8;
constexpr int kRequestsEach = 100;

struct TFigures {
  int Answered = 0;
  double PerSecond = 0;
  double P95 = 0;  // milliseconds
};

TFigures Load(const TCloudServiceProcess& AService) {
  const QByteArray target =
      QStringLiteral("/project/getshapepaperdis.action?sign=%1&ostrelid=%2&projectid=%3")
          .arg(AService.AliceToken)
          .arg(TCloudServiceProcess::kAlice)
          .arg(TCloudServiceProcess::kProject)
          .toUtf8();
  std::vector<std::vector<double>> times(kClients);
  std::atomic<int> answered{0};
  const TClock::time_point start = TClock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kRequestsEach; ++i) {
        const TClock::time_point t = TClock::now();
        const TRawResponse r = RawRequest(AService.Port, "GET", target);
        times[c].push_back(std::chrono::duration<double, std::milli>(TClock::now() - t).count());
        if (r.Status == 200 && r.Body.contains("\"errorid\":0")) ++answered;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  std::vector<double> all;
  for (const auto& v : times) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  TFigures f;
  f.Answered = answered;
  f.PerSecond = all.size() / seconds;
  f.P95 = all[static_cast<size_t>(all.size() * 95 / 100)];
  return f;
}

void Print(const char* ACase, const TFigures& AFigures) {
  std::printf("load: %-28s %d/%d answered, %.0f requests/s, p95 %.1f ms\n", ACase, AFigures.Answered,
              kClients * kRequestsEach, AFigures.PerSecond, AFigures.P95);
}

class CloudServiceLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(service_.Start(&error)) << error.toStdString();
  }
  TCloudServiceProcess service_{QStringLiteral(CLOUD_SERVICE_PATH)};
};

TEST_F(CloudServiceLoad, EveryRequestIsAnsweredAloneBesideSlowClientsAndBesideSignIns) {
  const TFigures alone = Load(service_);
  Print("alone", alone);
  EXPECT_EQ(alone.Answered, kClients * kRequestsEach);

  // Eight clients that send one header line every 2 seconds, opened again whenever dropped.
  std::atomic<bool> stop{false};
  std::thread slow([&] {
    std::vector<std::unique_ptr<TRawConnection>> c;
    while (!stop) {
      c.erase(std::remove_if(c.begin(), c.end(),
                             [](const auto& x) { return x->ClosedByPeer(0) || !x->Send("X-Slow: 1\r\n"); }),
              c.end());
      while (c.size() < 8) {
        c.push_back(std::make_unique<TRawConnection>(service_.Port));
        c.back()->Send("GET /project/getshapepaperdis.action HTTP/1.1\r\n");
      }
      for (int i = 0; i < 20 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const TFigures beside = Load(service_);
  stop = true;
  slow.join();
  Print("beside 8 slow clients", beside);
  EXPECT_EQ(beside.Answered, kClients * kRequestsEach);

  // Eight correct sign-ins at a time, over and over: hashing a password must not hold up everyone else.
  QFile secret(QDir(service_.Secrets()).filePath(QStringLiteral("demo.password")));
  ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
  const QByteArray form =
      "user=alice&password=" + QUrl::toPercentEncoding(QString::fromUtf8(secret.readAll()).trimmed());
  stop = false;
  std::atomic<int> logins{0};
  std::vector<std::thread> signing;
  for (int i = 0; i < 8; ++i) {
    signing.emplace_back([&] {
      while (!stop) {
        const TRawResponse r = RawRequest(service_.Port, "POST", "/host/login", form,
                                          {"Content-Type: application/x-www-form-urlencoded"});
        if (r.Status == 200 && r.Body.contains("\"errorid\":0")) ++logins;
      }
    });
  }
  const TFigures signIns = Load(service_);
  stop = true;
  for (std::thread& t : signing) t.join();
  Print("beside 8 sign-ins at a time", signIns);
  std::printf("load: %d sign-ins answered meanwhile\n", logins.load());
  EXPECT_EQ(signIns.Answered, kClients * kRequestsEach);
}

}  // namespace
