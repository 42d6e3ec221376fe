// The main window without a cloud service: its buttons against the current sheet, the per-project
// settings lists, new sheets and an invalid project type.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "editor/DialogOwner.h"
#include "editor/TFrmSaveDlg.h"
#include "editor/TIniFile.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TStartButton.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGToolButton.h"

namespace {

constexpr qint32 kMe = 7;
constexpr qint32 kOther = 8;

class PaperEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.path().toUtf8());
    // No host session: the window reads nobody from the session library.
    FSession = std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", FData.filePath("no-session").toUtf8());
    FEditor = std::make_unique<TOstrelPaperEditor>(nullptr);
    FEditor->Cloud().SetUser(kMe, QStringLiteral("张工"), QStringLiteral("token"));
    FEditor->Cloud().SetProjectID(1);
    // Nothing listens there: a download the window starts ends at once with an error.
    FEditor->Cloud().SetBaseURL(QStringLiteral("http://127.0.0.1:9"));
    Panel()->SetViewSize(400, 300);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const QString file = FData.filePath(QStringLiteral("base.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    ASSERT_TRUE(Panel()->LoadPicture(file));
    Panel()->SetInited();
  }

  void TearDown() override {
    FEditor.reset();
    LineTileSize = 128;
  }

  T2DDrawPanel* Panel() const { return FEditor->DrawPanel(); }

  TSketraLayer* AddSheet(qint32 APaperID, qint32 ACreator, const QString& AName = QString()) {
    TSketraLayer* sheet = Panel()->Create2DLayer(kDefaultPaperColor);
    sheet->Config()->SetPaperID(APaperID);
    sheet->Config()->SetCreatorOstrelID(ACreator);
    sheet->Config()->SetPaperName(AName);
    return sheet;
  }

  bool Enabled(const char* AName) const {
    return FEditor->Component(QString::fromLatin1(AName))->isEnabled();
  }
  bool Down(const char* AName) const {
    return static_cast<TXGToolButton*>(FEditor->Component(QString::fromLatin1(AName)))->IsDown();
  }

  void WriteProjectIni(const QString& ASort, const QString& AVisible, const QString& ACur) {
    TIniFile ini(FEditor->SheetList().Settings().ProjectIniFile());
    if (!ASort.isNull()) ini.WriteString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), ASort);
    if (!AVisible.isNull())
      ini.WriteString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"), AVisible);
    if (!ACur.isNull()) ini.WriteString(QStringLiteral("PaperListCur"), QStringLiteral("Values"), ACur);
    ASSERT_TRUE(ini.UpdateFile());
  }

  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData;
  std::unique_ptr<ScopedEnv> FSession;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
};

TEST_F(PaperEditorTest, LayoutHasEveryComponentWithItsTag) {
  struct TExpect {
    const char* Name;
    int Tag;
  };
  const TExpect tags[] = {
      {"BtnHand", DS_Handle},
      {"btnMove", DS_Move},
      {"btnPencil", DS_Pen},
      {"btnLine", DS_Straight},
      {"btnArrow", DS_Arrow},
      {"btnEraser", DS_Eraser},
      {"btnRectangle", DS_Rectangle},
      {"btnRoundedRectangle", DS_RoundRect},
      {"btnCloudBox", DS_CloudRect},
      {"btnCircular", DS_Ellipse},
      {"btnColorFont", DS_ColorText},
      {"btnVoice", DS_Audio},
      {"btnPicture", 96},
      {"ColorBtn", PC_Black},
      {"XGColorButton2", PC_White},
      {"XGColorButton3", PC_Red},
      {"XGColorButton4", PC_Yellow},
      {"XGColorButton5", PC_Blue},
      {"XGColorButton6", PC_Green},
      {"BtnThickness1", 1},
      {"BtnThickness2", 3},
      {"BtnThickness3", 6},
  };
  for (const TExpect& t : tags) {
    QWidget* w = FEditor->Component(QString::fromLatin1(t.Name));
    ASSERT_NE(w, nullptr) << t.Name;
    EXPECT_EQ(TEditorToolBar::TagOf(w), t.Tag) << t.Name;
    EXPECT_EQ(w->parentWidget(), FEditor->ToolBar().PlToolBar()) << t.Name;
  }
  for (const char* name : {"BtnPaper", "btnSave", "btnUndo", "btnBack"})
    EXPECT_EQ(FEditor->Component(QString::fromLatin1(name))->parentWidget(), FEditor->Host()) << name;
  for (const char* name : {"BtnSacleNum", "LbTipInfo", "Gauge", "PlHorzScrollBar"})
    EXPECT_EQ(FEditor->Component(QString::fromLatin1(name))->parentWidget(),
              FEditor->StatusBar().PanelBottom())
        << name;
  EXPECT_EQ(FEditor->ToolBar().PlToolBar()->width(), 72);
  EXPECT_EQ(FEditor->StatusBar().PanelBottom()->height(), 22);
  EXPECT_EQ(FEditor->StatusBar().Gauge()->maximum(), 200);
  EXPECT_EQ(FEditor->minimumSize(), QSize(800, 600));
  EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), QStringLiteral("正在加载项目信息......"));
  // The cursors come from the skin, not the arrow fallback.
  EXPECT_NE(FEditor->ToolBar().EditorCursor(3).shape(), Qt::ArrowCursor);
}

TEST_F(PaperEditorTest, UpdateControlFollowsTheCurrentSheet) {
  struct TCase {
    const char* Label;
    qint32 Creator;
    bool Visible;
    bool ToolsEnabled;
  };
  const TCase cases[] = {
      {"own sheet", kMe, true, true},
      {"another user's sheet", kOther, true, false},
      {"own hidden sheet", kMe, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TSketraLayer* sheet = AddSheet(0, c.Creator);
    sheet->SetVisible(c.Visible);
    Panel()->SetCurPaperLayer(sheet);
    sheet->SetDrawStyte(DS_Rectangle);
    FEditor->ToolBar().UpdateControl();
    for (const char* tool : {"btnMove", "btnPencil", "btnLine", "btnEraser", "btnPicture", "BtnThickness2"})
      EXPECT_EQ(Enabled(tool), c.ToolsEnabled) << tool;
    EXPECT_EQ(Enabled("XGColorButton3"), c.ToolsEnabled);
    EXPECT_FALSE(Enabled("btnUndo"));
    // The hand follows the new-sheet button, which waits for a loaded project.
    EXPECT_FALSE(Enabled("BtnHand"));
    EXPECT_EQ(Panel()->DrawStyte(), c.ToolsEnabled ? DS_Rectangle : DS_Handle);
    EXPECT_EQ(Down("btnRectangle"), c.ToolsEnabled);
    EXPECT_FALSE(Down("btnMove"));
    Panel()->Remove2DLayer(sheet);
  }
}

TEST_F(PaperEditorTest, UpdateControlShowsThePenStyleOrTheSelectedItem) {
  TSketraLayer* sheet = AddSheet(0, kMe);
  sheet->PenStyte()->SetPenColor(PC_Blue);
  sheet->PenStyte()->SetPenThickness(PT_Three);
  FEditor->ToolBar().UpdateControl();
  EXPECT_TRUE(static_cast<TXGColorButton*>(FEditor->Component("XGColorButton5"))->IsDown());
  EXPECT_FALSE(static_cast<TXGColorButton*>(FEditor->Component("ColorBtn"))->IsDown());
  EXPECT_TRUE(Down("BtnThickness3"));
  EXPECT_FALSE(Down("BtnThickness1"));
  EXPECT_TRUE(Enabled("btnSave") == sheet->Modified());

  sheet->SetModified(true);
  FEditor->ToolBar().UpdateControl();
  EXPECT_TRUE(Enabled("btnSave"));
}

TEST_F(PaperEditorTest, WithoutSheetsOnlyTheHandStateRemains) {
  FEditor->ToolBar().UpdateControl();
  EXPECT_EQ(Panel()->DrawStyte(), DS_Handle);
  for (const char* tool : {"btnMove", "btnPencil", "btnSave", "btnUndo", "btnBack", "BtnPaper"})
    EXPECT_FALSE(Enabled(tool)) << tool;
}

TEST_F(PaperEditorTest, SettingsListsAreAppliedTolerantly) {
  struct TCase {
    const char* Label;
    QString Sort, Visible, Cur;
    std::vector<qint32> Order;  // sheet ids, bottom first
    std::vector<bool> Shown;
    int LastIndex;
    qint32 Current;
  };
  const QString none;
  const TCase cases[] = {
      {"nothing stored", none, none, none, {11, 12, 13}, {true, true, true}, 0, 13},
      {"stored order first", "13;11", "1;0;1", "1", {13, 11, 12}, {true, false, true}, 1, 11},
      {"repeated and missing ids", "12;12;99;11", "0", "2", {12, 11, 13}, {false, true, true}, 2, 12},
      {"entries that are not numbers",
       "x;13;;1.5",
       "0;yes;0",
       "first",
       {13, 11, 12},
       {false, true, false},
       0,
       12},
      {"row past the end", "11;12;13", "1;1;1", "3", {11, 12, 13}, {true, true, true}, 0, 13},
      {"negative row", none, none, "-4", {11, 12, 13}, {true, true, true}, 0, 13},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    QFile::remove(FEditor->SheetList().Settings().ProjectIniFile());
    for (qint32 id : {11, 12, 13}) AddSheet(id, kMe);
    WriteProjectIni(c.Sort, c.Visible, c.Cur);
    FEditor->SheetList().Settings().LoadPaperListSort();
    FEditor->SheetList().Settings().LoadPaperListVisible();
    FEditor->SheetList().Settings().LoadPaperListCur();
    const TPaperLayerList& list = Panel()->PaperLayerList();
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(list[i]->Config()->PaperID(), c.Order[static_cast<size_t>(i)]) << "index " << i;
      EXPECT_EQ(list[i]->Visible(), c.Shown[static_cast<size_t>(i)]) << "index " << i;
    }
    EXPECT_EQ(FEditor->SheetList().LastIndex(), c.LastIndex);
    ASSERT_NE(Panel()->CurPaperLayer(), nullptr);
    EXPECT_EQ(Panel()->CurPaperLayer()->Config()->PaperID(), c.Current);
    while (list.Count() > 0) Panel()->Remove2DLayer(list[0]);
  }
}

TEST_F(PaperEditorTest, SettingsListsRoundTrip) {
  AddSheet(21, kMe);
  AddSheet(22, kOther)->SetVisible(false);
  AddSheet(23, kMe);
  Panel()->MovePaperLayer(2, 0);
  FEditor->SheetList().SetLastIndex(2);
  FEditor->SheetList().Settings().SavePaperListSort();
  FEditor->SheetList().Settings().SavePaperListVisible();
  FEditor->SheetList().Settings().SavePaperListCur();
  TIniFile ini(FEditor->SheetList().Settings().ProjectIniFile());
  EXPECT_EQ(ini.ReadString("PaperListSort", "Values", {}), QStringLiteral("23;21;22"));
  EXPECT_EQ(ini.ReadString("PaperListVisible", "Values", {}), QStringLiteral("1;1;0"));
  EXPECT_EQ(ini.ReadString("PaperListCur", "Values", {}), QStringLiteral("2"));

  // With no sheets the stored lists stay.
  while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
  FEditor->SheetList().Settings().SavePaperListSort();
  FEditor->SheetList().Settings().SavePaperListVisible();
  EXPECT_EQ(
      TIniFile(FEditor->SheetList().Settings().ProjectIniFile()).ReadString("PaperListSort", "Values", {}),
      QStringLiteral("23;21;22"));
}

TEST_F(PaperEditorTest, NewSheetTakesTheNextFreeNumberAndTheTrueTime) {
  AddSheet(1, kOther, QStringLiteral("硫酸纸1"));
  AddSheet(2, kOther, QStringLiteral("硫酸纸2"));
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  FEditor->SheetList().CreateNewSketra(0x40FF0000u);
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  TSketraLayer* sheet = Panel()->CurPaperLayer();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Panel()->PaperLayerList().Count(), 3);
  EXPECT_EQ(sheet->Config()->PaperName(), QStringLiteral("硫酸纸3"));
  EXPECT_EQ(sheet->Config()->PaperID(), 0);
  EXPECT_EQ(sheet->Config()->Color(), QStringLiteral("1090453504"));
  EXPECT_EQ(sheet->Config()->CreatorOstrelID(), kMe);
  EXPECT_EQ(sheet->Config()->CreatorName(), QStringLiteral("张工"));
  EXPECT_EQ(sheet->Config()->UploadTime(), 0);
  EXPECT_GE(sheet->Config()->UpdateTime(), before);
  EXPECT_LE(sheet->Config()->UpdateTime(), after);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(sheet->CanEdit());
  EXPECT_EQ(FEditor->SheetList().LastIndex(), 0);
  EXPECT_EQ(
      TIniFile(FEditor->SheetList().Settings().ProjectIniFile()).ReadString("PaperListCur", "Values", {}),
      QStringLiteral("0"));

  // The counter only grows: a deleted sheet's number is not taken again.
  Panel()->Remove2DLayer(sheet);
  FEditor->SheetList().CreateNewSketra(kDefaultPaperColor);
  EXPECT_EQ(Panel()->CurPaperLayer()->Config()->PaperName(), QStringLiteral("硫酸纸4"));
  EXPECT_TRUE(FEditor->SheetList().IsPaperNameUnique(QStringLiteral("硫酸纸3"), -1));
  EXPECT_FALSE(FEditor->SheetList().IsPaperNameUnique(QStringLiteral("硫酸纸1"), -1));
  EXPECT_TRUE(FEditor->SheetList().IsPaperNameUnique(QStringLiteral("硫酸纸1"), 0));
}

TEST_F(PaperEditorTest, StartButtonRidesOnTheCornerAndOpensTheSystemMenu) {
  EXPECT_EQ(DefaultDialogOwner(), FEditor.get());
  FEditor->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->InitFormFinish(); }, 5000));
  TStartButton* start = FEditor->StartButton();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isVisible());
  EXPECT_EQ(start->pos(), FEditor->pos() + QPoint(10, 10));
  FEditor->move(FEditor->pos() + QPoint(30, 20));
  QTest::qWait(50);
  EXPECT_EQ(start->pos(), FEditor->pos() + QPoint(10, 10));

  start->OnClick(start);
  EXPECT_TRUE(FEditor->ToolBar().PpMenuSystem()->IsPopup());
  TXGMenuItem& items = FEditor->ToolBar().PpMenuSystem()->Items();
  ASSERT_EQ(items.Item(items.Count() - 1)->Caption, QStringLiteral("退出"));
  FEditor->ToolBar().PpMenuSystem()->Hide();
  items.Item(items.Count() - 1)->Click();
  EXPECT_FALSE(FEditor->isVisible());
  EXPECT_FALSE(start->isVisible()) << "a start button left on screen would keep the program running";
  FEditor.reset();
  EXPECT_EQ(DefaultDialogOwner(), nullptr);
}

TEST_F(PaperEditorTest, TheKeyboardComesBackWhenTheStartMenuCloses) {
  FEditor->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->InitFormFinish(); }, 5000));
  TStartButton* start = FEditor->StartButton();
  TXGPopupMenu* menu = FEditor->ToolBar().PpMenuSystem();
  for (const bool byEsc : {true, false}) {
    SCOPED_TRACE(byEsc ? "closed with Esc" : "closed by a click outside");
    // Clicking the button makes it the active window, as the window system does.
    start->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == start; }, 5000));
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(25, 25));
    ASSERT_TRUE(menu->IsPopup());
    // The keys go where the window system sends them: to the active window.
    if (byEsc)
      QTest::keyClick(QApplication::focusWindow(), Qt::Key_Escape);
    else
      QTest::mouseClick(FEditor->ToolBar().PlToolBar(), Qt::LeftButton, {},
                        QPoint(36, FEditor->ToolBar().PlToolBar()->height() - 4));
    EXPECT_FALSE(menu->IsPopup());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FEditor.get(); }, 5000));
    QWindow* keys = QApplication::focusWindow();
    EXPECT_EQ(keys, FEditor->windowHandle());
    // A shortcut acts at once: Tab shows or hides the sheet list.
    const bool listShown = FEditor->SheetList().IsShowPaperList();
    if (keys != nullptr) QTest::keyClick(keys, Qt::Key_Tab);
    EXPECT_NE(FEditor->SheetList().IsShowPaperList(), listShown);
  }
}

TEST_F(PaperEditorTest, ProjectStateTexts) {
  FEditor->StatusBar().ShowProjectState(257);
  EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), QStringLiteral("无效的项目类型"));
  EXPECT_EQ(Panel()->ProjectString(), QStringLiteral("无效的项目类型"));
  FEditor->StatusBar().ShowProjectState(7001);
  EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), QStringLiteral("提示：加载项目失败，错误码 7001"));
  FEditor->StatusBar().ShowProjectState(0);
  EXPECT_EQ(Panel()->ProjectString(), QStringLiteral("底图创建：(0)  1970-01-01 08:00:00"));
}

TEST(PaperEditorStartTest, InvalidProjectTypeStartsNoDownload) {
  QTemporaryDir data;
  ScopedEnv appData("APPDATA", data.path().toUtf8());
  ScopedEnv session("SKETRA_SESSION_FILE", data.filePath("no-session").toUtf8());
  ScopedEnv project("SKETRA_PROJECT_ID", QByteArray("1"));
  ScopedEnv type("SKETRA_PROJECT_TYPE", QByteArray("3"));
  TOstrelPaperEditor editor(nullptr);
  editor.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor.InitFormFinish(); }, 5000));
  EXPECT_FALSE(editor.Cloud().IsBusy());
  EXPECT_EQ(editor.StatusBar().LbTipInfo()->text(), QStringLiteral("无效的项目类型"));
  EXPECT_EQ(editor.DrawPanel()->ProjectString(), QStringLiteral("无效的项目类型"));
  EXPECT_FALSE(editor.IsAllowWork());
  editor.close();
}

TEST(IniFileTest, KeepsWhatItDoesNotWriteAndReadsPeerFiles) {
  QTemporaryDir dir;
  const QString file = dir.filePath("7.ini");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by a peer: GB18030, CR LF, a comment, another section and spaces around the names.
    f.write(
        QByteArray("; \xd7\xa2\xca\xcd\r\n[Other]\r\nName = \xca\xbe\xc0\xfd\r\n\r\n"
                   "[paperlistsort]\r\n values = 3;1\r\n"));
  }
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Other", "name", {}), QStringLiteral("示例"));
  EXPECT_EQ(ini.ReadString("PaperListSort", "Values", {}), QStringLiteral("3;1"));
  EXPECT_EQ(ini.ReadInteger("PaperListSort", "Values", -1), -1);
  EXPECT_EQ(ini.ReadString("Missing", "Values", QStringLiteral("d")), QStringLiteral("d"));
  ini.WriteString("PaperListSort", "Values", "1;3");
  ini.WriteString("PaperListCur", "Values", "2");
  ASSERT_TRUE(ini.UpdateFile());
  TIniFile again(file);
  EXPECT_EQ(again.ReadString("Other", "Name", {}), QStringLiteral("示例"));
  EXPECT_EQ(again.ReadString("PaperListSort", "Values", {}), QStringLiteral("1;3"));
  EXPECT_EQ(again.ReadInteger("PaperListCur", "Values", 0), 2);
  // A line break in a value cannot start a key of its own.
  again.WriteString("PaperListCur", "Values", "1\n[Evil]\nx=1");
  ASSERT_TRUE(again.UpdateFile());
  EXPECT_EQ(TIniFile(file).ReadString("Evil", "x", QStringLiteral("none")), QStringLiteral("none"));
}

TEST(BaseFileNameTest, OneNameForTheDownloadAndTheLoad) {
  QTemporaryDir data;
  ScopedEnv appData("APPDATA", data.path().toUtf8());
  const QString cache = data.path() + QStringLiteral("/Ostrel Files/Cache/2DProjects/");
  EXPECT_EQ(TSketraCloud::BaseFileName(5, QStringLiteral("png")), cache + QStringLiteral("5.png"));
  EXPECT_EQ(TSketraCloud::BaseFileName(5, QStringLiteral("../x/jpg")), cache + QStringLiteral("5.xjpg"));
  EXPECT_EQ(TSketraCloud::BaseFileName(5, QString()), cache + QStringLiteral("5.dat"));
}

TEST(SaveDlgTest, CannotBeClosedWhileTheWorkerRunsAndStopsAtTheFirstFailure) {
  using TSaveResult = TFrmSaveDlg::TSaveResult;
  struct TCase {
    const char* Name;
    int Count;
    int FailAt;  // -1: none fails
    std::vector<int> Tried;
    std::vector<int> Skip = {};  // these report that they can never be saved
  };
  const std::vector<TCase> cases = {
      {"nothing to save", 0, -1, {}},
      {"all saved in order", 3, -1, {0, 1, 2}},
      {"second fails, third not tried", 3, 1, {0, 1}},
      {"first and third skipped, the others still saved", 4, -1, {0, 1, 2, 3}, {0, 2}},
      {"skipped, then a failure stops the rest", 4, 2, {0, 1, 2}, {1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget owner;
    owner.show();
    std::atomic<bool> release{false};
    std::vector<int> tried;  // written by the worker only, read after it ended
    TFrmSaveDlg dialog(&owner, c.Count, [&](int AIndex) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      tried.push_back(AIndex);
      if (AIndex == c.FailAt) return TSaveResult::Failed;
      return std::find(c.Skip.begin(), c.Skip.end(), AIndex) != c.Skip.end() ? TSaveResult::Skipped
                                                                             : TSaveResult::Saved;
    });
    bool closeRefused = false;
    bool stillShown = false;
    QTimer::singleShot(0, &dialog, [&] {
      // The worker is held: neither a close request nor Escape ends the window.
      closeRefused = !dialog.close();
      dialog.reject();
      stillShown = dialog.isVisible();
      release = true;
    });
    dialog.exec();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(dialog.CanClose());
    EXPECT_EQ(dialog.FailedIndex(), c.FailAt);
    EXPECT_EQ(tried, c.Tried);
    EXPECT_EQ(dialog.SkippedIndexes(), c.Skip);
    EXPECT_EQ(dialog.DoneCount(), c.FailAt < 0 ? c.Count : c.FailAt);
  }
}

TEST_F(PaperEditorTest, SettingsFilesAreTheUsersAlone) {
  AddSheet(21, kMe);
  const mode_t saved = ::umask(0);
  FEditor->SheetList().Settings().SavePaperListSort();
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(FEditor->SheetList().Settings().ProjectIniFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(
      ::stat(QFile::encodeName(QFileInfo(FEditor->SheetList().Settings().ProjectIniFile()).absolutePath())
                 .constData(),
             &st),
      0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

}  // namespace
