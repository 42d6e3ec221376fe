// The sheet list panel of the main window, offscreen: its rows and mouse rules, dragging, the row
// menu, rename and delete of sheets the service has never seen, and the panel's height.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/TIniFile.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TPaperListBox.h"
#include "editor/TVclInputBoxForm.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TWashStrengthBar.h"
#include "editor/TfrmSetPaperColor.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/ModalDriver.h"
#include "tests/editor/OfflineEditor.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGEdit.h"
#include "uikit/TXGGroupBox.h"
#include "uikit/TXGImageButton.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"
#include "uikit/TXGToolButton.h"

namespace {

constexpr qint32 kMe = 7;
constexpr qint32 kOther = 8;
constexpr int kRow = 68;

class PaperListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FEditor = OpenOfflineEditor(FData, FEnv, kMe);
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
    while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
  }

  void TearDown() override { FEditor.reset(); }

  T2DDrawPanel* Panel() const { return FEditor->DrawPanel(); }
  TPaperListBox* List() const { return FEditor->SheetList().PaperListBox(); }

  // Sheets named A, B, C ... from the bottom up, so the rows read top down in reverse.
  void AddSheets(int ACount, qint32 ACreator = kMe) {
    for (int i = 0; i < ACount; ++i) {
      TSketraLayer* sheet = Panel()->Create2DLayer(kDefaultPaperColor);
      sheet->Config()->SetPaperID(11 + i);
      sheet->Config()->SetCreatorOstrelID(ACreator);
      sheet->Config()->SetCreatorName(QStringLiteral("张工"));
      sheet->Config()->SetPaperName(QString(QChar(u'A' + i)));
      sheet->Config()->SetUploadTime(1700000000 + i);
    }
    FEditor->SheetList().ShowPaperList(true);
  }

  // The sheet names in row order (top first).
  QString Rows() const {
    QString out;
    for (int r = 0; r < List()->DataCount(); ++r)
      out += FEditor->SheetList().PaperOfRow(r)->Config()->PaperName();
    return out;
  }

  void Select(int ARow) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, ARow * kRow + 30));
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, ARow * kRow + 30));
  }

  void RemoveSheets() {
    while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
  }

  void KeyToList(Qt::Key AKey) {
    QKeyEvent e(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(List(), &e);
  }

  void Send(QEvent::Type AType, Qt::MouseButton AButton, const QPoint& APos) {
    const Qt::MouseButtons held =
        AType == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(AButton);
    QMouseEvent e(AType, APos, List()->mapToGlobal(APos), AType == QEvent::MouseMove ? Qt::NoButton : AButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(List(), &e);
  }

  // A left drag from one list point to another, as the platform delivers it.
  void Drag(const QPoint& AFrom, const QPoint& ATo) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton, AFrom);
    // Past the distance at which a press becomes a drag.
    Send(QEvent::MouseMove, Qt::LeftButton, AFrom + QPoint(0, 20));
    Send(QEvent::MouseMove, Qt::LeftButton, ATo);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, ATo);
  }

  static TXGMenuItem* Item(TXGMenuItem& AMenu, const QString& ACaption) {
    for (int i = 0; i < AMenu.Count(); ++i) {
      TXGMenuItem* item = AMenu.Item(i);
      if (item->Caption == ACaption) return item;
      if (TXGMenuItem* sub = item->HasSubItems() ? Item(*item, ACaption) : nullptr) return sub;
    }
    return nullptr;
  }
  TXGMenuItem* MenuItem(const char* ACaption) const {
    TXGMenuItem* item = Item(FEditor->SheetList().PpMenuPaper()->Items(), QString::fromUtf8(ACaption));
    EXPECT_NE(item, nullptr) << ACaption;
    return item;
  }

  // Sets the caption strip's wash control to APercent with a click on its track, as a user does.
  void ClickWash(int APercent) {
    TWashStrengthBar* bar = FEditor->SheetList().WashStrengthBar();
    ASSERT_TRUE(bar->isVisible());
    int x = bar->TrackLeft();
    while (x < bar->TrackRight() && bar->ValueAt(x) < APercent) ++x;
    ASSERT_EQ(bar->ValueAt(x), APercent);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
  }

  // A paint from nothing of the sheets with their washes' alpha taken down to APercent in their
  // colours themselves, shown at full strength.
  QImage FreshWithWeakenedColours(int APercent) {
    const int shown = Panel()->WashStrength();
    std::vector<QString> stored;
    for (TSketraLayer* sheet : Panel()->PaperLayerList()) {
      stored.push_back(sheet->Config()->Color());
      sheet->Config()->SetColor(
          QString::number(TSketraLayer::WeakenedColor(sheet->GetLayerColor(), APercent)));
    }
    Panel()->SetWashStrength(100);
    TBitmap32 fresh;
    Panel()->PaintViewFromScratch(fresh);
    for (int i = 0; i < Panel()->PaperLayerList().Count(); ++i)
      Panel()->PaperLayerList()[i]->Config()->SetColor(stored[static_cast<size_t>(i)]);
    Panel()->SetWashStrength(shown);
    return fresh.Image().copy();
  }

  QTemporaryDir FData;
  TOfflineEditorEnv FEnv;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
};

TEST_F(PaperListTest, PanelOpensAndClosesInPlaceOfItsButton) {
  TXGGroupBox* box = FEditor->SheetList().GBPaperList();
  EXPECT_EQ(box->Caption(), QStringLiteral("硫酸纸列表"));
  EXPECT_EQ(box->size(), QSize(252, 380));
  EXPECT_EQ(box->FixHeight(), 18);
  EXPECT_EQ(List()->ItemHeight(), kRow);
  EXPECT_EQ(FEditor->SheetList().ScrollBarPaperList()->width(), 11);
  EXPECT_EQ(FEditor->SheetList().BtnShowPaperList()->size(), QSize(13, 13));
  EXPECT_EQ(FEditor->SheetList().BtnShowPaperList()->toolTip(), QStringLiteral("硫酸纸列表"));
  EXPECT_TRUE(box->isHidden()) << "closed until asked for";
  EXPECT_FALSE(FEditor->SheetList().PnlShowPaperList()->isHidden()) << "the loaded project offers the list";

  AddSheets(2);
  EXPECT_FALSE(box->isHidden());
  EXPECT_TRUE(FEditor->SheetList().PnlShowPaperList()->isHidden());
  EXPECT_EQ(List()->DataCount(), 2);
  // Against the drawing area's right edge, just under its top.
  const QWidget* area = FEditor->Component("PlDrawControl");
  const int top = area->mapTo(FEditor->Host(), QPoint(0, 0)).y();
  EXPECT_EQ(box->y(), top + 2);
  const bool scrolls = !FEditor->PaintBox()->VertScrollBar()->isHidden();
  EXPECT_EQ(box->x() + box->width(), FEditor->Host()->width() - (scrolls ? 12 : 4));

  FEditor->SheetList().BtnClose()->OnClick(FEditor->SheetList().BtnClose());
  EXPECT_TRUE(box->isHidden());
  EXPECT_FALSE(FEditor->SheetList().PnlShowPaperList()->isHidden());
  EXPECT_FALSE(FEditor->SheetList().IsShowPaperList());
  EXPECT_EQ(FEditor->SheetList().PnlShowPaperList()->y(), top + 4);
  FEditor->SheetList().BtnShowPaperList()->OnClick(FEditor->SheetList().BtnShowPaperList());
  EXPECT_FALSE(box->isHidden());
  EXPECT_TRUE(FEditor->SheetList().IsShowPaperList());
  // Asked to show while shown: it stays, rather than leaving neither the panel nor its button.
  FEditor->SheetList().ShowPaperList(true);
  EXPECT_FALSE(box->isHidden());
  EXPECT_TRUE(FEditor->SheetList().PnlShowPaperList()->isHidden());
}

TEST_F(PaperListTest, RowsShowTheSheetsTopFirstAndPaintTheirState) {
  AddSheets(2);
  TSketraLayer* local = Panel()->Create2DLayer(kDefaultPaperColor);
  local->Config()->SetPaperName(QStringLiteral("未存"));
  local->Config()->SetCreatorOstrelID(kOther);
  local->Config()->SetColor(QString::number(0x4B5AAAECu));
  FEditor->SheetList().RefreshPaperList();
  EXPECT_EQ(Rows(), QStringLiteral("未存BA"));

  QImage image(List()->size(), QImage::Format_ARGB32);
  List()->render(&image);
  // The swatch carries the sheet's colour without its alpha; the frame line separates the eye column.
  EXPECT_EQ(image.pixelColor(70, 30), QColor(0x5A, 0xAA, 0xEC));
  EXPECT_EQ(image.pixelColor(24, 30), QColor(0xD0, 0xD0, 0xD0));
  EXPECT_EQ(image.pixelColor(100, kRow - 1), QColor(0xD0, 0xD0, 0xD0));
  // A name never saved to the cloud is red; a saved one black.
  auto hasInk = [&](int ARow, const std::function<bool(const QColor&)>& AIs) {
    for (int y = ARow * kRow + 5; y < ARow * kRow + 25; ++y)
      for (int x = 120; x < 200; ++x)
        if (AIs(image.pixelColor(x, y))) return true;
    return false;
  };
  const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  const auto black = [](const QColor& c) { return c.red() < 70 && c.green() < 70 && c.blue() < 70; };
  EXPECT_TRUE(hasInk(0, red));
  EXPECT_FALSE(hasInk(0, black));
  EXPECT_FALSE(hasInk(1, red));
  EXPECT_TRUE(hasInk(1, black));
}

TEST_F(PaperListTest, ClickSelectsTheRowAndMakesItsSheetCurrent) {
  AddSheets(3);
  Select(2);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 2);
  EXPECT_EQ(FEditor->SheetList().LastIndex(), 2);
  EXPECT_EQ(Panel()->CurPaperLayer(), FEditor->SheetList().PaperOfRow(2));
  EXPECT_EQ(TIniFile(FEditor->SheetList().Settings().ProjectIniFile())
                .ReadInteger(QStringLiteral("PaperListCur"), QStringLiteral("Values"), -1),
            2);
  // The keys cannot move the selection.
  KeyToList(Qt::Key_Up);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 2);
  // Below the rows nothing changes.
  Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 3 * kRow + 30));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 2);
}

TEST_F(PaperListTest, EyeOfTheCurrentSheetHidesItButKeepsItCurrent) {
  AddSheets(2);
  Select(0);
  TSketraLayer* sheet = FEditor->SheetList().PaperOfRow(0);
  ASSERT_EQ(Panel()->CurPaperLayer(), sheet);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 30));
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 30));
  EXPECT_FALSE(sheet->Visible());
  EXPECT_EQ(Panel()->CurPaperLayer(), sheet);
  EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), QStringLiteral("当前硫酸纸被隐藏，无法添加标注。"));
  EXPECT_FALSE(FEditor->Component("btnPencil")->isEnabled());
  EXPECT_EQ(TIniFile(FEditor->SheetList().Settings().ProjectIniFile())
                .ReadString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"), {}),
            QStringLiteral("1;0"));

  // The eye of another sheet hides it alone.
  TSketraLayer* other = FEditor->SheetList().PaperOfRow(1);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, kRow + 30));
  EXPECT_FALSE(other->Visible());
  EXPECT_EQ(Panel()->CurPaperLayer(), sheet);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0) << "the eye does not select its row";
}

TEST_F(PaperListTest, DoubleClickOnTheEyeChangesNothing) {
  AddSheets(2);
  Select(1);
  TSketraLayer* sheet = FEditor->SheetList().PaperOfRow(1);
  // A double click as the platform delivers it: press, release, double click, release.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease})
    Send(t, Qt::LeftButton, QPoint(10, kRow + 30));
  EXPECT_TRUE(sheet->Visible());
  EXPECT_EQ(Panel()->CurPaperLayer(), sheet);

  // Elsewhere on a selected row a double click toggles the sheet once.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease})
    Send(t, Qt::LeftButton, QPoint(150, kRow + 30));
  EXPECT_FALSE(sheet->Visible());
}

TEST_F(PaperListTest, CutNamesShowInFullInAHint) {
  AddSheets(2);
  const QString longName = QStringLiteral("一层东侧走廊与楼梯间的消防改造");
  FEditor->SheetList().PaperOfRow(0)->Config()->SetPaperName(longName);
  FEditor->SheetList().PaperOfRow(1)->Config()->SetCreatorName(
      QStringLiteral("非常非常非常非常非常长的名字的用户"));
  struct TCase {
    const char* Label;
    QPoint At;
    QString Hint;  // empty: none shown
  };
  const TCase cases[] = {
      {"a cut name", QPoint(150, 12), longName},
      {"a name that fits", QPoint(150, kRow + 12), QString()},
      {"a cut creator", QPoint(150, kRow + 32), QStringLiteral("非常非常非常非常非常长的名字的用户(7)")},
      {"the eye column", QPoint(10, 12), QString()},
      {"below the rows", QPoint(150, 2 * kRow + 20), QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Send(QEvent::MouseMove, Qt::NoButton, c.At);
    EXPECT_EQ(List()->Hint().IsVisible(), !c.Hint.isEmpty());
    if (!c.Hint.isEmpty()) {
      EXPECT_EQ(List()->Hint().Text(), c.Hint);
    }
  }
  // Over a row the pointer is the open hand.
  Send(QEvent::MouseMove, Qt::NoButton, QPoint(150, 30));
  EXPECT_TRUE(List()->cursor() == FEditor->ToolBar().EditorCursor(3));
}

TEST_F(PaperListTest, DraggedRowLandsWhereItIsDropped) {
  struct TCase {
    const char* Label;
    int From;
    int DropY;
    const char* Rows;
    int RowAfter;
  };
  const TCase cases[] = {
      {"below the last row: the bottom of the stack", 0, 3 * kRow + 40, "CBAD", 3},
      {"on the top row", 2, 10, "BDCA", 0},
      {"on the last row", 1, 3 * kRow + 10, "DBAC", 3},
      {"on its own row", 1, kRow + 30, "DCBA", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    RemoveSheets();
    AddSheets(4);
    ASSERT_EQ(Rows(), QStringLiteral("DCBA"));
    // Pressing a row makes its sheet current; the drop changes that no more.
    TSketraLayer* current = FEditor->SheetList().PaperOfRow(c.From);
    Drag(QPoint(150, c.From * kRow + 30), QPoint(150, c.DropY));
    EXPECT_EQ(Rows(), QString::fromLatin1(c.Rows));
    EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), c.RowAfter);
    EXPECT_EQ(Panel()->CurPaperLayer(), current) << "the current sheet stays";
  }
  // The order is kept for the next start, bottom sheet first.
  EXPECT_EQ(TIniFile(FEditor->SheetList().Settings().ProjectIniFile())
                .ReadString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), {}),
            QStringLiteral("11;12;13;14"));
}

TEST_F(PaperListTest, DragFromTheEyeColumnMovesThePressedRow) {
  AddSheets(3);
  Select(0);
  // The press on the eye shows or hides that sheet and leaves the selection; the drag still carries
  // the row it started on.
  Drag(QPoint(10, 2 * kRow + 30), QPoint(150, 10));
  EXPECT_EQ(Rows(), QStringLiteral("ACB"));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
  EXPECT_FALSE(FEditor->SheetList().PaperOfRow(0)->Visible());
}

TEST_F(PaperListTest, DropOutsideTheListMovesNothing) {
  AddSheets(3);
  Drag(QPoint(150, 30), QPoint(150, -40));
  EXPECT_EQ(Rows(), QStringLiteral("CBA"));
  EXPECT_FALSE(List()->IsDragging());
}

TEST_F(PaperListTest, RowMenuFollowsTheSelectedRow) {
  struct TCase {
    const char* Label;
    int Sheets;
    int Row;  // -1: none selected
    bool Order, TopUp, BottomDown;
  };
  const TCase cases[] = {
      {"no row", 3, -1, false, false, false},  {"one row", 1, 0, false, false, false},
      {"top row", 3, 0, true, false, true},    {"middle row", 3, 1, true, true, true},
      {"bottom row", 3, 2, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    RemoveSheets();
    AddSheets(c.Sheets);
    if (c.Row >= 0)
      Select(c.Row);
    else
      List()->SetItemIndex(-1);
    FEditor->SheetList().ppMenuPaperPopup();
    EXPECT_EQ(MenuItem("位置")->Enabled, c.Order);
    EXPECT_EQ(MenuItem("置顶    Ctrl+Shift+[")->Enabled, c.TopUp);
    EXPECT_EQ(MenuItem("上移    Ctrl+[")->Enabled, c.TopUp);
    EXPECT_EQ(MenuItem("置底    Ctrl+Shift+]")->Enabled, c.BottomDown);
    EXPECT_EQ(MenuItem("下移    Ctrl+]")->Enabled, c.BottomDown);
    EXPECT_EQ(MenuItem("重命名")->Enabled, c.Row >= 0) << "my own sheets";
    EXPECT_EQ(MenuItem("更改颜色")->Enabled, c.Row >= 0);
    EXPECT_TRUE(MenuItem("新增硫酸纸")->Enabled);
    EXPECT_TRUE(MenuItem("更新配置")->Enabled);
  }
  // Someone else's sheet: neither renamed nor deleted by a user who does not manage the group.
  Panel()->PaperLayerList()[0]->Config()->SetCreatorOstrelID(kOther);
  Select(2);
  FEditor->SheetList().ppMenuPaperPopup();
  EXPECT_FALSE(MenuItem("重命名")->Enabled);
  EXPECT_FALSE(MenuItem("更改颜色")->Enabled);
  EXPECT_FALSE(MenuItem("删除硫酸纸")->Enabled);
}

TEST_F(PaperListTest, RightClickOpensTheRowMenuOnItsRow) {
  AddSheets(2);
  Send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, kRow + 30));
  Send(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(150, kRow + 30));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 1);
  ASSERT_TRUE(FEditor->SheetList().PpMenuPaper()->IsPopup());
  EXPECT_FALSE(MenuItem("下移    Ctrl+]")->Enabled);
  FEditor->SheetList().PpMenuPaper()->Hide();
}

TEST_F(PaperListTest, ReorderAtTheEndsChangesNothing) {
  AddSheets(3);
  Select(0);
  MenuItem("上移    Ctrl+[")->Click();
  EXPECT_EQ(Rows(), QStringLiteral("CBA"));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
  Select(2);
  MenuItem("下移    Ctrl+]")->Click();
  EXPECT_EQ(Rows(), QStringLiteral("CBA"));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 2);
  MenuItem("置顶    Ctrl+Shift+[")->Click();
  EXPECT_EQ(Rows(), QStringLiteral("ACB"));
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
}

TEST_F(PaperListTest, NewSheetFromTheRowMenuTakesTheChosenColour) {
  AddSheets(1);
  const auto chooseBlue = [](QWidget* AWindow) {
    auto* chooser = dynamic_cast<TfrmSetPaperColor*>(AWindow);
    ASSERT_NE(chooser, nullptr);
    chooser->BtnBlue()->OnClick(chooser->BtnBlue());
  };
  DriveModals({chooseBlue}, [&] { MenuItem("新增硫酸纸")->Click(); });
  ASSERT_EQ(List()->DataCount(), 2);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
  EXPECT_EQ(FEditor->SheetList().PaperOfRow(0)->Config()->Color(), QString::number(0x4B54AAECu));
  EXPECT_EQ(FEditor->SheetList().PaperOfRow(0)->Config()->PaperName(), QStringLiteral("硫酸纸1"));
  EXPECT_EQ(Panel()->CurPaperLayer(), FEditor->SheetList().PaperOfRow(0));
}

TEST_F(PaperListTest, UpdateFetchesNothingForASheetTheServiceDoesNotKnow) {
  AddSheets(1);
  FEditor->SheetList().CreateNewSketra(kDefaultPaperColor);
  MenuItem("更新配置")->Click();
  EXPECT_FALSE(FEditor->Cloud().IsBusy());
  // A request would have failed here, and its failure would have been reported as a failed load.
  QTest::qWait(300);
  EXPECT_FALSE(FEditor->StatusBar().LbTipInfo()->text().startsWith(QStringLiteral("提示：加载项目失败")));
  EXPECT_FALSE(Panel()->ProjectString().startsWith(QStringLiteral("提示：加载项目失败")));
}

TEST_F(PaperListTest, RenameChecksTheNameBeforeAnythingIsSent) {
  AddSheets(2);
  TSketraLayer* sheet = FEditor->SheetList().PaperOfRow(0);
  // Uploaded: a request would go to a port where nothing listens and fail with another text.
  ASSERT_NE(sheet->Config()->UploadTime(), 0);
  Select(0);
  const QString lastError = FEditor->Cloud().LastError()->GetShowErrorMsg();

  // A name another sheet has: told so, and asked again; then cancelled.
  TModalLog seen = DriveModals({TypeText(QStringLiteral("A")), PressOk(), PressCancel()},
                               [&] { FEditor->SheetList().nRenamePaperClick(); });
  EXPECT_EQ(seen, (TModalLog{QStringLiteral("input:B/17"), QStringLiteral("box:名称已存在，请修改后重试！"),
                             QStringLiteral("input:B/17")}));
  EXPECT_EQ(sheet->Config()->PaperName(), QStringLiteral("B"));

  // An empty name is refused with its own reason, and nothing is sent.
  seen = DriveModals({TypeText(QString()), PressOk()}, [&] { FEditor->SheetList().nRenamePaperClick(); });
  EXPECT_EQ(seen, (TModalLog{QStringLiteral("input:B/17"), QStringLiteral("box:重命名失败，名称不能为空")}));
  EXPECT_EQ(sheet->Config()->PaperName(), QStringLiteral("B"));
  EXPECT_EQ(FEditor->Cloud().LastError()->GetShowErrorMsg(), lastError);

  // The same name: nothing to do.
  seen = DriveModals({TypeText(QStringLiteral("B"))}, [&] { FEditor->SheetList().nRenamePaperClick(); });
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(PaperListTest, NeverUploadedSheetIsRenamedAndDeletedLocally) {
  AddSheets(1);
  FEditor->SheetList().CreateNewSketra(kDefaultPaperColor);
  TSketraLayer* sheet = Panel()->CurPaperLayer();
  ASSERT_EQ(sheet->Config()->UploadTime(), 0);
  ASSERT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
  ASSERT_EQ(FEditor->SheetList().PaperOfRow(0), sheet);
  const QString lastError = FEditor->Cloud().LastError()->GetShowErrorMsg();

  // The name field takes 17 characters at most.
  TModalLog seen = DriveModals({TypeText(QStringLiteral("一二三四五六七八九十一二三四五六七八九"))},
                               [&] { FEditor->SheetList().nRenamePaperClick(); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(sheet->Config()->PaperName(), QStringLiteral("一二三四五六七八九十一二三四五六七"));
  EXPECT_EQ(FEditor->Cloud().LastError()->GetShowErrorMsg(), lastError) << "no request was sent";

  // Answering no keeps it; yes removes it without asking the service (which is unreachable here).
  seen = DriveModals({PressNo()}, [&] { FEditor->SheetList().nDeletePaperClick(); });
  EXPECT_EQ(seen, TModalLog{QStringLiteral("box:是否删除硫酸纸 一二三四五六七八九十一二三四五六七？")});
  EXPECT_EQ(Panel()->PaperLayerList().Count(), 2);
  seen = DriveModals({PressYes()}, [&] { FEditor->SheetList().nDeletePaperClick(); });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(FEditor->Cloud().LastError()->GetShowErrorMsg(), lastError) << "no request was sent";
  EXPECT_EQ(Panel()->PaperLayerList().Count(), 1);
  EXPECT_EQ(List()->DataCount(), 1);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 0);
  EXPECT_NE(Panel()->CurPaperLayer(), nullptr) << "another sheet became current";
}

TEST_F(PaperListTest, DeleteKeyOnTheListAsksTheSameQuestion) {
  AddSheets(2);
  Select(1);
  const TModalLog seen = DriveModals({PressNo()}, [&] { KeyToList(Qt::Key_Delete); });
  EXPECT_EQ(seen, TModalLog{QStringLiteral("box:是否删除硫酸纸 A？")});
  EXPECT_EQ(Panel()->PaperLayerList().Count(), 2);
}

TEST_F(PaperListTest, PanelHeightDragStaysWithinItsLimits) {
  AddSheets(1);
  TXGGroupBox* box = FEditor->SheetList().GBPaperList();
  const QWidget* area = FEditor->Component("PlDrawControl");
  const int most = area->height() + area->mapTo(FEditor->Host(), QPoint(0, 0)).y() - box->y() - 20;
  ASSERT_GT(most, 380);

  // Only the lowest three pixels start a drag.
  FEditor->SheetList().GBPaperListMouseDown(Qt::LeftButton, box->height() - 4);
  FEditor->SheetList().GBPaperListMouseMove(box->height() + 50);
  EXPECT_EQ(box->height(), 380);
  FEditor->SheetList().GBPaperListMouseUp();

  struct TCase {
    const char* Label;
    int Travel;
    int Height;
  };
  const TCase cases[] = {
      {"a little higher", -30, 350},
      {"not under 100 pixels", -1000, 100},
      {"back down", 80, 180},
      {"not past 20 pixels above the drawing area's bottom", 5000, most},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const int y = box->height() - 1;
    FEditor->SheetList().GBPaperListMouseDown(Qt::LeftButton, y);
    FEditor->SheetList().GBPaperListMouseMove(y + c.Travel);
    FEditor->SheetList().GBPaperListMouseUp();
    EXPECT_EQ(box->height(), c.Height);
    EXPECT_EQ(FEditor->SheetList().PaperBoxHeight(), c.Height);
    // The rows end above the band that drags the height.
    EXPECT_LE(List()->geometry().bottom(), box->height() - 4);
  }

  // The same through the panel's own mouse events.
  const int y = box->height() - 2;
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(120, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(120, y - 60), box->mapToGlobal(QPointF(120, y - 60)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(120, y - 60));
  EXPECT_EQ(box->height(), most - 60);
}

}  // namespace

namespace {

// AColour (straight ARGB) laid over the opaque pixel ABelow, exactly.
QColor Over(const QColor& ABelow, TColor32 AColour) {
  const double a = (AColour >> 24) / 255.0;
  const auto mix = [a](int ABack, int AFront) { return ABack * (1 - a) + AFront * a; };
  return QColor::fromRgbF(static_cast<float>(mix(ABelow.red(), (AColour >> 16) & 0xFF) / 255.0),
                          static_cast<float>(mix(ABelow.green(), (AColour >> 8) & 0xFF) / 255.0),
                          static_cast<float>(mix(ABelow.blue(), AColour & 0xFF) / 255.0));
}

}  // namespace

TEST_F(PaperListTest, WashControlShowsTheWashesAtItsStrengthAndKeepsTheirColours) {
  AddSheets(3);
  const TColor32 colours[] = {0x4BECECAAu, 0x4BFFFFFFu, 0x4B54AAECu};
  for (int i = 0; i < 3; ++i) Panel()->PaperLayerList()[i]->Config()->SetColor(QString::number(colours[i]));
  // A mark on the middle sheet, which the washes of the sheet above lie over.
  T2DDrawObjectItem* box = Panel()->PaperLayerList()[1]->CreateDrawObject(DS_Rectangle);
  box->SetThickness(6);
  box->SetLocation(TFloatRect{40, 40, 200, 160});
  Panel()->SetViewSize(400, 300);
  Panel()->SetScale(1.0);
  Panel()->SetScrollPosition(0, 0);
  TBitmap32 view;
  Panel()->PaintView(view);
  const QPoint blank(300, 250), onMark(40, 100);
  // Down, up and down again: the view follows the control each time, as a paint from nothing does.
  for (int percent : {0, 50, 100, 50, 0}) {
    SCOPED_TRACE(percent);
    ClickWash(percent);
    EXPECT_EQ(FEditor->SheetList().WashStrengthBar()->Value(), percent);
    EXPECT_EQ(Panel()->WashStrength(), percent);
    Panel()->PaintView(view);
    const QImage shown = view.Image().copy();
    TBitmap32 fresh;
    Panel()->PaintViewFromScratch(fresh);
    EXPECT_EQ(shown, fresh.Image());
    EXPECT_EQ(shown, FreshWithWeakenedColours(percent));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Panel()->PaperLayerList()[i]->Config()->Color(), QString::number(colours[i]))
          << "stored as it was";
    // Over the white picture: the three washes laid in turn at that strength (the view folds them
    // into one blend, which rounds once: within 2).
    QColor expected(Qt::white);
    for (const TColor32 c : colours) expected = Over(expected, TSketraLayer::WeakenedColor(c, percent));
    const QColor got = shown.pixelColor(blank);
    EXPECT_NEAR(got.red(), expected.red(), 2);
    EXPECT_NEAR(got.green(), expected.green(), 2);
    EXPECT_NEAR(got.blue(), expected.blue(), 2);
    if (percent == 0) {
      EXPECT_EQ(got, QColor(Qt::white)) << "no wash at all";
      int marked = 0;
      for (int x = onMark.x() - 10; x <= onMark.x() + 10; ++x)
        if (shown.pixelColor(x, onMark.y()) != QColor(Qt::white)) ++marked;
      EXPECT_GE(marked, 4) << "the marks stay";
    }
  }
  EXPECT_EQ(TSketraLayer::WeakenedColor(0x4B123456u, 50), 0x26123456u) << "37.5 rounds up";
  EXPECT_EQ(TSketraLayer::WeakenedColor(0x4B123456u, 100), 0x4B123456u);
  EXPECT_EQ(TSketraLayer::WeakenedColor(0xFF123456u, 0), 0x00123456u);
}

TEST_F(PaperListTest, WashStrengthIsKeptForEachUser) {
  AddSheets(1);
  EXPECT_EQ(FEditor->SheetList().WashStrengthBar()->Value(), TSheetListPanel::kDefaultWashStrength);
  EXPECT_EQ(Panel()->WashStrength(), TSheetListPanel::kDefaultWashStrength);
  ClickWash(50);
  // The wheel steps by five.
  QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(FEditor->SheetList().WashStrengthBar(), &up);
  EXPECT_EQ(Panel()->WashStrength(), 55);
  const QString file = FEditor->SheetList().ViewIniFile();
  EXPECT_EQ(TIniFile(file).ReadInteger(QStringLiteral("View"), QStringLiteral("WashStrength"), -1), 55);

  const auto reopen = [&](qint32 AUser) {
    FEditor.reset();
    // Each setting is put back as it was before it was set: the last one set goes first.
    FEnv.ProjectType.reset();
    FEnv.Session.reset();
    FEnv.AppData.reset();
    FEditor = OpenOfflineEditor(FData, FEnv, AUser);
    ASSERT_NE(FEditor, nullptr);
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    FEditor->ProjectLoad().DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 10000));
  };
  reopen(kMe);
  EXPECT_EQ(FEditor->SheetList().WashStrengthBar()->Value(), 55);
  EXPECT_EQ(Panel()->WashStrength(), 55);
  reopen(kOther);
  EXPECT_EQ(Panel()->WashStrength(), TSheetListPanel::kDefaultWashStrength) << "another user's choice";
  // A value no control can give is not taken.
  TIniFile bad(FEditor->SheetList().ViewIniFile());
  bad.WriteString(QStringLiteral("View"), QStringLiteral("WashStrength"), QStringLiteral("250"));
  QDir().mkpath(QFileInfo(FEditor->SheetList().ViewIniFile()).path());
  ASSERT_TRUE(bad.UpdateFile());
  reopen(kOther);
  EXPECT_EQ(Panel()->WashStrength(), TSheetListPanel::kDefaultWashStrength);
}

TEST_F(PaperListTest, NeverUploadedSheetIsRecolouredLocally) {
  AddSheets(1);
  TSketraLayer* sheet = FEditor->SheetList().CreateNewSketra(TfrmSetPaperColor::YellowColor);
  sheet->SetModified(false);
  Select(0);
  FEditor->SheetList().ppMenuPaperPopup();
  ASSERT_TRUE(MenuItem("更改颜色")->Enabled);
  const auto chooseWhite = [](QWidget* AWindow) {
    auto* chooser = dynamic_cast<TfrmSetPaperColor*>(AWindow);
    ASSERT_NE(chooser, nullptr);
    chooser->BtnWhite()->OnClick(chooser->BtnWhite());
  };
  const TModalLog seen = DriveModals({chooseWhite}, [&] { MenuItem("更改颜色")->Click(); });
  EXPECT_EQ(seen.size(), 1u) << "the chooser";
  EXPECT_EQ(sheet->Config()->Color(), QString::number(TfrmSetPaperColor::WhiteColor));
  EXPECT_EQ(sheet->GetLayerColor(), TfrmSetPaperColor::WhiteColor);
  EXPECT_TRUE(sheet->Modified()) << "its colour reaches the service with its first save";
  EXPECT_FALSE(FEditor->Cloud().IsBusy());
  // Closing the chooser chooses nothing.
  const TModalLog closed =
      DriveModals({[](QWidget* AWindow) { AWindow->close(); }}, [&] { MenuItem("更改颜色")->Click(); });
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(sheet->Config()->Color(), QString::number(TfrmSetPaperColor::WhiteColor));
}
