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
#include "canvas/view/TPaintBox32Ex.h"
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
#include "tests/editor/OfflineEditor.h"
#include "tests/host/ScopedEnv.h"

namespace {

class MarkupEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FEditor = OpenOfflineEditor(FData, FEnv, 7);
    ASSERT_NE(FEditor, nullptr);
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    const QString file = TSketraCloud::BaseFileName(info->ProjectID(), info->FileType());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
    FEditor->ProjectLoad().DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 10000));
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
    FEditor->SheetList().RefreshPaperList();
    FEditor->SheetList().SelectPaperLayer(Mine, true);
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
    TMarkupListPanel* list = FEditor->Markup().MarkupList();
    for (int i = 0; i < list->RowCount(); ++i)
      if (list->Row(i).Item == AItem) return i;
    return -1;
  }

  QTemporaryDir FData;
  TOfflineEditorEnv FEnv;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  TSketraLayer* Mine = nullptr;
  TSketraLayer* Theirs = nullptr;
  T2DDrawObjectItem* Rect = nullptr;
};

TEST_F(MarkupEditorTest, CtrlLOpensTheListWhichFollowsDeleteUndoAndHiding) {
  FEditor->Keys().ExcuteQuickKey('L', Qt::ControlModifier);
  TMarkupListPanel* list = FEditor->Markup().MarkupList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->RowCount(), 3);

  list->ChooseRow(RowOf(Rect));
  EXPECT_EQ(list->LastChoice(), TMarkupListPanel::TChoice::Framed);
  FEditor->Keys().ExcuteQuickKey(QuickKey::Delete, {});
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->RowCount() == 2; }, 2000));
  EXPECT_EQ(RowOf(Rect), -1);
  FEditor->Keys().ExcuteQuickKey('Z', Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->RowCount() == 3; }, 2000));
  EXPECT_NE(RowOf(Rect), -1);

  // Hiding a sheet through the window greys its rows but keeps them.
  FEditor->SheetList().SelectPaperLayer(Theirs, true);
  Theirs->SetVisible(false);
  FEditor->SheetList().RefreshPaperList();
  QTest::qWait(20);
  ASSERT_EQ(list->RowCount(), 3);
  for (int i = 0; i < list->RowCount(); ++i) EXPECT_EQ(list->Row(i).SheetVisible, list->Row(i).Sheet == Mine);

  FEditor->Keys().ExcuteQuickKey('L', Qt::ControlModifier);
  EXPECT_FALSE(list->isVisible());
}

// At 100 % the small picture cannot scroll and the list would sit over the item at its top left; at
// 200 % and 300 % the view scrolls the item into the part the panels leave free, as far as it can. In the
// small window no corner is free of the item, and the list makes room above or below it.
TEST_F(MarkupEditorTest, AChosenItemIsNotLeftUnderThePanels) {
  FEditor->SheetList().ShowPaperList(true);
  ASSERT_TRUE(FEditor->SheetList().GBPaperList()->isVisible());
  const struct {
    QSize Window;
    int ZoomIndex;  // -1: as loaded
  } cases[] = {{{1024, 768}, -1}, {{1024, 768}, 5}, {{800, 600}, 3}, {{800, 600}, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Window.width() << "x" << c.Window.height() << " zoom "
                                    << c.ZoomIndex);
    FEditor->resize(c.Window);
    QCoreApplication::processEvents();
    T2DDrawPanel* panel = FEditor->DrawPanel();
    if (c.ZoomIndex >= 0) panel->ChangeScale(c.ZoomIndex);
    FEditor->Keys().ExcuteQuickKey('L', Qt::ControlModifier);
    TMarkupListPanel* list = FEditor->Markup().MarkupList();
    ASSERT_TRUE(list != nullptr && list->isVisible());
    list->ChooseRow(RowOf(Rect));
    const TFloatRect picture = panel->PictureViewRect();
    const double s = panel->Scale();
    const QRect item = QRectF(picture.Left + 50 * s, picture.Top + 50 * s, 100 * s, 70 * s).toAlignedRect();
    const auto inView = [&](const QWidget* AWidget) {
      return QRect(FEditor->PaintBox()->mapFromGlobal(AWidget->mapToGlobal(QPoint(0, 0))), AWidget->size());
    };
    EXPECT_TRUE(QRect(0, 0, panel->ViewWidth(), panel->ViewHeight()).contains(item));
    EXPECT_FALSE(inView(list).intersects(item));
    EXPECT_FALSE(inView(FEditor->SheetList().GBPaperList()).intersects(item));
    FEditor->Keys().ExcuteQuickKey('L', Qt::ControlModifier);
  }
}

// The exports hold what the user sees: rows of the shown sheets only, and the list's filter when the
// list is open.
TEST_F(MarkupEditorTest, ExportsFollowTheShownSheetsAndTheListsFilter) {
  QTemporaryDir out;
  const QString csv = out.filePath(QStringLiteral("list.csv"));
  const auto lines = [&] {
    QFile file(csv);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(QStringLiteral("\r\n"))
                                          : -1;
  };
  Theirs->SetVisible(false);
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Csv, csv));
  EXPECT_EQ(lines(), 3);  // the caption row and Mine's two items
  Theirs->SetVisible(true);
  FEditor->Keys().ExcuteQuickKey('L', Qt::ControlModifier);
  TMarkupFilter filter;
  filter.ByKind = true;
  filter.Kind = TMarkupKind::Ellipse;
  FEditor->Markup().MarkupList()->SetFilter(filter);
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Csv, csv));
  EXPECT_EQ(lines(), 2);
}

TEST_F(MarkupEditorTest, ExportsTheListAndThePictureAndKeepsTheView) {
  QTemporaryDir out;
  const QString csv = out.filePath(QStringLiteral("list.csv"));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Csv, csv));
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
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Png, png));
  EXPECT_EQ(QImage(png).size(), QSize(600, 400));
  EXPECT_EQ(panel->Scale(), scale);
  EXPECT_EQ(panel->ViewWidth(), viewW);
  const QString pdf = out.filePath(QStringLiteral("all.pdf"));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Pdf, pdf));
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

}  // namespace
