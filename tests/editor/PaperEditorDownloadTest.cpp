// The window's side of the project download against a service scripted for it: the gauge during the
// download, and a sheet record whose colour cannot be read.
#include <QBuffer>
#include <atomic>
#include <utility>

#include "editor/PaperColor.h"
#include "tests/common/HostileServer.h"
#include "tests/editor/PaperEditorServiceFixture.h"

namespace editor_service_test {
namespace {

using namespace hostile;

QByteArray Png(int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  // Noise, so that the file is large enough to arrive in pieces.
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x)
      image.setPixel(x, y, 0xFF000000u | static_cast<quint32>((x * 7919 + y * 104729) & 0xFFFFFF));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Alice's project with the sheets given as (colour text, download address) pairs.
QByteArray Record(const std::vector<std::pair<QByteArray, QByteArray>>& ASheets) {
  QByteArray list;
  for (size_t i = 0; i < ASheets.size(); ++i) {
    if (i > 0) list += ",";
    list += R"({\"color\":\")" + ASheets[i].first + R"(\",\"colorstatus\":1,\"creatorostrelid\":)" +
            QByteArray::number(kAlice) + R"(,\"downurl\":\")" + ASheets[i].second + R"(\",\"paperid\":)" +
            QByteArray::number(static_cast<int>(i) + 7) + R"(,\"papername\":\"层)" +
            QByteArray::number(static_cast<int>(i)) + R"(\",\"uploadtime\":1700000000})";
  }
  return R"({"creatorname":"a","creatorostrelid":)" + QByteArray::number(kAlice) +
         R"(,"downurl":"/files/base.png","errmsg":"","errorid":0,)"
         R"("fileurl":"/files/base.png","filetype":"png","groupid":1,"groupmanagerostrelid":1,)"
         R"("groupname":"g","md5":"00000000000000000000000000000000",)"
         R"("paperlist":"{\"collearray\":[)" +
         list + R"(]}","projectid":)" + QByteArray::number(kProject) +
         R"(,"projectname":"p","updatetime":1,"uploadtime":1})";
}

class PaperEditorDownload : public PaperEditorServiceTest {
 protected:
  void SetUp() override {
    PaperEditorServiceTest::SetUp();
    FPicture = Png(160, 120);
    FServer =
        std::make_unique<THostileServer>([this](const THostileServer::TRequest& ARequest, TConnection& out) {
          if (ARequest.Target.startsWith("/project/getshapepaperdis.action")) {
            Whole(out, FRecord);
          } else if (ARequest.Target == "/files/base.png") {
            // In four pieces, so that the transport reports the percentage along the way.
            const qsizetype piece = FPicture.size() / 4 + 1;
            out.Send(THostileServer::Head(200, THostileServer::Length(FPicture.size())));
            for (qsizetype at = 0; at < FPicture.size(); at += piece) {
              out.Send(FPicture.mid(at, piece));
              out.Sleep(60);
            }
          } else if (ARequest.Target.startsWith("/files/s")) {
            // Each archive takes its time: long enough to see the gauge while it comes.
            out.Sleep(FSheetDelayMs);
            Whole(out, QByteArray("PK\x03\x04 a sheet the test does not look into"));
          } else {
            out.Send(THostileServer::Head(404, THostileServer::Length(0)));
          }
        });
  }
  void TearDown() override {
    PaperEditorServiceTest::TearDown();
    FServer.reset();
  }

  // Opens the editor; fills AGauge with every value the gauge shows (with its maximum) until the
  // project is loaded.
  bool OpenScripted(std::vector<std::pair<int, int>>* AGauge = nullptr) {
    QFile::remove(TSketraCloud::BaseFileName(kProject, QStringLiteral("png")));
    SignIn(kAlice, QStringLiteral("alice-token"));
    FProjectID.reset();
    FProjectID = std::make_unique<ScopedEnv>("SKETRA_PROJECT_ID", QByteArray::number(kProject));
    FEditor = std::make_unique<TOstrelPaperEditor>(FEditorBus.get());
    FEditor->Cloud().SetBaseURL(FServer->Base());
    if (AGauge != nullptr) {
      QObject::connect(FEditor->StatusBar().Gauge(), &QProgressBar::valueChanged, [this, AGauge](int AValue) {
        if (FEditor->StatusBar().Gauge()->isVisible())
          AGauge->emplace_back(AValue, FEditor->StatusBar().Gauge()->maximum());
      });
    }
    FEditor->show();
    return QTest::qWaitFor(
        [&] {
          return FEditor->StatusBar().Gauge()->isHidden() && !FEditor->ProjectLoad().IsProjectLoading();
        },
        30000);
  }

  QByteArray FRecord, FPicture;
  int FSheetDelayMs = 0;
  std::unique_ptr<THostileServer> FServer;
};

// The gauge shows the download as the cloud reports it: 0 to 100 while the picture comes, then
// 100 + sheets done × 100 / sheets after each archive, 200 after the last, out of 200; and nothing
// else until it is hidden: the sheets read after the download do not start it again on a scale of
// their own.
TEST_F(PaperEditorDownload, TheGaugeShowsTheDownloadsStepsOutOf200) {
  FRecord = Record(
      {{"4294967040", "/files/s1.zip"}, {"4294967040", "/files/s2.zip"}, {"4294967040", "/files/s3.zip"}});
  FSheetDelayMs = 300;
  std::vector<std::pair<int, int>> gauge;
  ASSERT_TRUE(OpenScripted(&gauge));
  ASSERT_FALSE(gauge.empty());
  std::vector<int> values;
  for (const auto& [value, maximum] : gauge) {
    EXPECT_EQ(maximum, 200) << "at " << value;
    values.push_back(value);
  }
  // The picture's part climbs to 100; then the three sheets, one step each.
  ASSERT_GE(values.size(), 4u);
  const std::vector<int> sheets(values.end() - 3, values.end());
  EXPECT_EQ(sheets, (std::vector<int>{133, 166, 200}));
  const std::vector<int> picture(values.begin(), values.end() - 3);
  EXPECT_EQ(picture.back(), 100);
  for (size_t i = 1; i < picture.size(); ++i) EXPECT_LE(picture[i - 1], picture[i]);
  for (int v : picture) EXPECT_LE(v, 100);
  EXPECT_TRUE(FEditor->IsAllowWork());
}

// What the gauge paints: its bar is as long as its value says, pixel for pixel, at every step of the
// download, not cut down to whole blocks.
TEST_F(PaperEditorDownload, TheGaugePaintsItsValueToThePixel) {
  FRecord = Record({});
  ASSERT_TRUE(OpenScripted());
  QProgressBar* gauge = FEditor->StatusBar().Gauge();
  gauge->show();
  const auto painted = [&] {
    const QImage image = gauge->grab().toImage();
    const int y = image.height() / 2;
    int filled = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++filled;
    }
    return filled;
  };
  const int inner = gauge->width() - 2;  // inside its 1-pixel border
  for (int value : {1, 25, 50, 94, 100, 133, 166, 199, 200}) {
    gauge->setValue(value);
    EXPECT_NEAR(painted(), inner * value / 200.0, 1.0) << "at " << value;
  }
}

// A record whose colour is no number. The window falls back to the default colour when it makes the
// sheet, and then, in the load's own order, copies the record into the sheet: the record's text is
// what the sheet holds and paints with, so the fallback never shows. It is kept so: the text the
// service gave stays the sheet's until the user recolours it.
TEST_F(PaperEditorDownload, AnUnreadableSheetColourIsTheRecordsOwnOnceCopied) {
  EXPECT_EQ(PaperColorOf(QStringLiteral("abc")), kDefaultPaperColor);
  FRecord = Record({{"abc", ""}, {"1090453504", ""}});
  ASSERT_TRUE(OpenScripted());
  ASSERT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 2);
  const TSketraLayer* unreadable = Sheet(7);
  const TSketraLayer* readable = Sheet(8);
  ASSERT_NE(unreadable, nullptr);
  ASSERT_NE(readable, nullptr);
  EXPECT_EQ(unreadable->Config()->Color(), QStringLiteral("abc"));
  EXPECT_EQ(unreadable->GetLayerColor(), 0u) << "no wash";
  EXPECT_EQ(readable->GetLayerColor(), 1090453504u);
}

}  // namespace
}  // namespace editor_service_test
