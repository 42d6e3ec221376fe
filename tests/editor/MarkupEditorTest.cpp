// The markup list in the main window, offscreen: Ctrl+L opens it, it follows deletes, undo and hidden
// sheets without being reopened, and the system menu's exports write the list and the picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextItem.h"
#include "editor/QuickKeys.h"
#include "editor/TMarkupListPanel.h"
#include "editor/TOstrelPaperEditor.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/host/ScopedEnv.h"

namespace {

class MarkupEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.path().toUtf8());
    FSession = std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", FData.filePath("no-session").toUtf8());
    FProjectType = std::make_unique<ScopedEnv>("SKETRA_PROJECT_TYPE", QByteArray("3"));
    FEditor = std::make_unique<TOstrelPaperEditor>(nullptr);
    FEditor->Cloud().SetBaseURL(QStringLiteral("http://127.0.0.1:9"));
    FEditor->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->InitFormFinish(); }, 5000));
    FEditor->Cloud().SetUser(7, QStringLiteral("张工"), QStringLiteral("token"));
    FEditor->Cloud().SetProjectID(1);
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    const QString file = TSketraCloud::BaseFileName(info->ProjectID(), info->FileType());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
    FEditor->DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->IsProjectLoading(); }, 10000));
    ASSERT_TRUE(FEditor->IsAllowWork());
    T2DDrawPanel* panel = FEditor->DrawPanel();
    while (panel->PaperLayerList().Count() > 0) panel->Remove2DLayer(panel->PaperLayerList()[0]);
    Mine = Sheet(11, QStringLiteral("我的"), 7, QStringLiteral("张工"));
    Theirs = Sheet(12, QStringLiteral("他的"), 8, QStringLiteral("李工"));
    panel->SetInited(false);
    Rect = Mine->CreateDrawObject(DS_Rectangle);
    Rect->SetLocation(TFloatRect{50, 50, 150, 120});
    auto* text = dynamic_cast<T2DTextItem*>(Mine->CreateDrawObject(DS_ColorText));
    text->SetText(QStringLiteral("a, \"b\"\n中"));
    text->SetLocation(TFloatRect{200, 50, 300, 80});
    Theirs->CreateDrawObject(DS_Ellipse)->SetLocation(TFloatRect{300, 200, 400, 260});
    panel->SetInited(true);
    FEditor->RefreshPaperList();
    FEditor->SelectPaperLayer(Mine, true);
  }

  void TearDown() override { FEditor.reset(); }

  TSketraLayer* Sheet(qint32 AId, const QString& AName, qint32 ACreator, const QString& AAuthor) {
    TSketraLayer* sheet = FEditor->DrawPanel()->Create2DLayer(0x60FF8000u);
    sheet->Config()->SetPaperID(AId);
    sheet->Config()->SetPaperName(AName);
    sheet->Config()->SetCreatorOstrelID(ACreator);
    sheet->Config()->SetCreatorName(AAuthor);
    return sheet;
  }

  int RowOf(const T2DDrawObjectItem* AItem) const {
    TMarkupListPanel* list = FEditor->MarkupList();
    for (int i = 0; i < list->RowCount(); ++i)
      if (list->Row(i).Item == AItem) return i;
    return -1;
  }

  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData, FSession, FProjectType;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  TSketraLayer* Mine = nullptr;
  TSketraLayer* Theirs = nullptr;
  T2DDrawObjectItem* Rect = nullptr;
};

TEST_F(MarkupEditorTest, CtrlLOpensTheListWhichFollowsDeleteUndoAndHiding) {
  FEditor->ExcuteQuickKey('L', Qt::ControlModifier);
  TMarkupListPanel* list = FEditor->MarkupList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->RowCount(), 3);

  list->ChooseRow(RowOf(Rect));
  EXPECT_EQ(list->LastChoice(), TMarkupListPanel::TChoice::Framed);
  FEditor->ExcuteQuickKey(QuickKey::Delete, {});
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->RowCount() == 2; }, 2000));
  EXPECT_EQ(RowOf(Rect), -1);
  FEditor->ExcuteQuickKey('Z', Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->RowCount() == 3; }, 2000));
  EXPECT_NE(RowOf(Rect), -1);

  // Hiding a sheet through the window greys its rows but keeps them.
  FEditor->SelectPaperLayer(Theirs, true);
  Theirs->SetVisible(false);
  FEditor->RefreshPaperList();
  QTest::qWait(20);
  ASSERT_EQ(list->RowCount(), 3);
  for (int i = 0; i < list->RowCount(); ++i) EXPECT_EQ(list->Row(i).SheetVisible, list->Row(i).Sheet == Mine);

  FEditor->ExcuteQuickKey('L', Qt::ControlModifier);
  EXPECT_FALSE(list->isVisible());
}

TEST_F(MarkupEditorTest, ExportsTheListAndThePictureAndKeepsTheView) {
  QTemporaryDir out;
  const QString csv = out.filePath(QStringLiteral("list.csv"));
  ASSERT_TRUE(FEditor->ExportMarkup(TOstrelPaperEditor::TExportKind::Csv, csv));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QString text = QString::fromUtf8(bytes);
  EXPECT_TRUE(text.contains(QStringLiteral("\"a, \"\"b\"\"\n中\"")));
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);

  T2DDrawPanel* panel = FEditor->DrawPanel();
  panel->ChangeScale(5);  // 300 %
  const double scale = panel->Scale();
  const int viewW = panel->ViewWidth();
  const QString png = out.filePath(QStringLiteral("view.png"));
  ASSERT_TRUE(FEditor->ExportMarkup(TOstrelPaperEditor::TExportKind::Png, png));
  EXPECT_EQ(QImage(png).size(), QSize(600, 400));
  EXPECT_EQ(panel->Scale(), scale);
  EXPECT_EQ(panel->ViewWidth(), viewW);
  const QString pdf = out.filePath(QStringLiteral("all.pdf"));
  ASSERT_TRUE(FEditor->ExportMarkup(TOstrelPaperEditor::TExportKind::Pdf, pdf));
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

}  // namespace
