// The main window against a hostile service: a project record that trickles or inflates, a base
// picture cut short or encoded, a rename that trickles. The load ends within the cloud client's
// deadline (short ones, set for the test) in the load-failure state, the rename in its error box,
// and the memory they take stays under a bound.
#include <QBuffer>
#include <QGuiApplication>
#include <chrono>
#include <optional>

#include "editor/SketraCloudInstance.h"
#include "tests/common/HostileServer.h"
#include "tests/common/PeakMemory.h"
#include "tests/editor/PaperEditorServiceFixture.h"

namespace editor_service_test {
namespace {

using namespace hostile;

using TRequestSeen = THostileServer::TRequest;

// What the load may add to the editor's peak resident memory, ASan's quarantine included; the gzip
// answer below would need a gigabyte without the caps (and took the editor to 15 GB).
constexpr qint64 kMemoryBoundKiB = 160 * 1024;
constexpr int kGuardMs = 20000;

QByteArray Picture() {
  static const QByteArray png = [] {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }();
  return png;
}

// Alice's project with one sheet of hers that has no archive yet.
QByteArray Record() {
  return R"({"creatorname":"a","creatorostrelid":)" + QByteArray::number(kAlice) +
         R"(,"downurl":"/files/base.png","errmsg":"","errorid":0,)"
         R"("fileurl":"/files/base.png","filetype":"png","groupid":1,"groupmanagerostrelid":1,)"
         R"("groupname":"g","md5":"00000000000000000000000000000000",)"
         R"("paperlist":"{\"collearray\":[{\"color\":\"4294967040\",\"colorstatus\":1,\"creatorostrelid\":)" +
         QByteArray::number(kAlice) +
         R"(,\"downurl\":\"\",\"paperid\":7,\"papername\":\"一层\",\"uploadtime\":1700000000}]}",)"
         R"("projectid":)" +
         QByteArray::number(kProject) + R"(,"projectname":"p","updatetime":1,"uploadtime":1})";
}

const TAnswer kCut = [](TConnection& out) {
  THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(Picture().size())),
                      Picture().left(Picture().size() / 2));
};

class PaperEditorHostileService : public PaperEditorServiceTest {
 protected:
  void SetUp() override {
    PaperEditorServiceTest::SetUp();
    Bomb();
    FService2 = std::make_unique<THostileServer>([this](const TRequestSeen& ARequest, TConnection& out) {
      const auto answer = [&](const std::optional<TAnswer>& AHostile, const QByteArray& AGood) {
        if (AHostile)
          (*AHostile)(out);
        else
          Whole(out, AGood);
      };
      if (ARequest.Target.startsWith("/project/getshapepaperdis.action"))
        answer(FRecord, Record());
      else if (ARequest.Target == "/files/base.png")
        answer(FPicture, Picture());
      else if (ARequest.Target.startsWith("/project/update-2d-configfile.action"))
        answer(FRename, R"({"errorid":0})");
      else
        out.Send(THostileServer::Head(404, THostileServer::Length(0)));
    });
    TCloudLimits limits;
    limits.ConnectMs = 2000;
    limits.StallMs = 10000;
    limits.RecordDeadlineMs = 1500;
    limits.TransferDeadlineMs = 1500;
    SketraCloud().SetLimits(limits);
  }
  void TearDown() override {
    PaperEditorServiceTest::TearDown();
    SketraCloud().SetLimits(TCloudLimits());
    FService2.reset();
  }

  // Opens the editor against the hostile service; true when the load ended within the guard.
  bool OpenHostile() {
    SignIn(kAlice, QStringLiteral("alice-token"));
    FProjectID.reset();
    FProjectID = std::make_unique<ScopedEnv>("SKETRA_PROJECT_ID", QByteArray::number(kProject));
    FEditor = std::make_unique<TOstrelPaperEditor>(FEditorBus.get());
    FEditor->Cloud().SetBaseURL(FService2->Base());
    FEditor->show();
    return QTest::qWaitFor(
        [&] { return FEditor->StatusBar().Gauge()->isHidden() && !FEditor->ProjectLoad().IsProjectLoading(); }, kGuardMs);
  }

  std::optional<TAnswer> FRecord, FPicture, FRename;
  std::unique_ptr<THostileServer> FService2;
};

TEST_F(PaperEditorHostileService, ALoadThatCannotCompleteEndsInTheLoadFailedState) {
  struct TCase {
    const char* Name;
    std::optional<TAnswer> Record, Picture;
    qint32 Code;
  };
  const TCase cases[] = {
      {"record trickled", kTrickle, {}, TSketraCloud::kProjectRequestFailed},
      {"record a gzip bomb", kGzipBomb, {}, TSketraCloud::kProjectRequestFailed},
      {"picture cut short", {}, kCut, TSketraCloud::kBaseFileFailed},
      {"picture a gzip bomb", {}, kGzipBomb, TSketraCloud::kBaseFileFailed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(TSketraCloud::BaseFileName(kProject, QStringLiteral("png")));
    FRecord = c.Record;
    FPicture = c.Picture;
    ASSERT_TRUE(peak_memory::ResetPeak());
    const qint64 before = peak_memory::PeakKiB();
    ASSERT_TRUE(OpenHostile()) << "still loading after " << kGuardMs << " ms";
    const qint64 grown = peak_memory::PeakKiB() - before;
    EXPECT_LT(grown, kMemoryBoundKiB);
    RecordProperty(std::string("PeakGrowthKiB ") + c.Name, static_cast<int>(grown));
    const QString shown = QStringLiteral("提示：加载项目失败，错误码 %1").arg(c.Code);
    EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), shown);
    EXPECT_TRUE(FEditor->StatusBar().LbTipInfo()->isVisible());
    EXPECT_FALSE(FEditor->IsAllowWork());
    FEditor.reset();
  }
}

TEST_F(PaperEditorHostileService, ATrickledRenameHoldsTheWindowNoLongerThanTheDeadline) {
  ASSERT_TRUE(OpenHostile());
  ASSERT_TRUE(FEditor->IsAllowWork());
  FRename = kTrickle;
  ASSERT_NE(Sheet(7), nullptr);
  FEditor->SheetList().ShowPaperList(true);
  ASSERT_EQ(FEditor->SheetList().PaperOfRow(0), Sheet(7));
  FEditor->SheetList().PaperListBox()->SetItemIndex(0);
  const auto start = std::chrono::steady_clock::now();
  const TModalLog seen = DriveModals({TypeText(QStringLiteral("二层")), PressOk()},
                                     [&] { FEditor->SheetList().nRenamePaperClick(); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kGuardMs));
  EXPECT_EQ(seen, (TModalLog{QStringLiteral("input:一层/17"),
                             QStringLiteral("box:重命名失败，错误：服务器响应太慢，已超时(-28)")}));
  EXPECT_EQ(Sheet(7)->Config()->PaperName(), QStringLiteral("一层"));
  // The wait cursor went with the request.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace editor_service_test
