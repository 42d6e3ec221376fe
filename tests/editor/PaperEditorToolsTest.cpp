// The main window's tools, shortcuts and styles, offscreen: the keys reach the window's native window
// as a user's keys would, buttons are clicked with the mouse.
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TMarkupTable.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TViewGeometry.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "canvas/view/TViewTextEditor.h"
#include "cloud/CloudClasses.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextFrameBaseItem.h"
#include "drawing/T2DTextItem.h"
#include "editor/QuickKeys.h"
#include "editor/TEditorStatusBar.h"
#include "editor/TMarkupListPanel.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmSetPenStyte.h"
#include "editor/ToolWindowEvents.h"
#include "persistence/ObjectMapper.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraPenStyte.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/OfflineEditor.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGMenuPopWindow.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGToolButton.h"

namespace {

constexpr qint32 kMe = 7;
constexpr qint32 kOther = 8;

TEST(QuickKeyCodeTest, KeysByLayoutLetterOrPosition) {
  struct TCase {
    const char* Label;
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    quint32 ScanCode;
    int Code;
  };
  const TCase cases[] = {
      {"a letter as the layout writes it", Qt::Key_T, Qt::NoModifier, 28, 'T'},
      {"a letter on another place (AZERTY A)", Qt::Key_A, Qt::NoModifier, 24, 'A'},
      {"a letter with Ctrl and Shift", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 57, 'N'},
      {"Cyrillic ES sits on C", 0x0421, Qt::NoModifier, 54, 'C'},
      {"Cyrillic HA sits on [", 0x0425, Qt::ControlModifier, 34, QuickKey::BracketLeft},
      {"Greek on an unknown place", 0x0391, Qt::NoModifier, 0, 0},
      {"=", Qt::Key_Equal, Qt::ControlModifier, 21, QuickKey::Plus},
      {"= with Shift", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 21, QuickKey::Plus},
      {"keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 86, 0},
      {"-", Qt::Key_Minus, Qt::ControlModifier, 20, QuickKey::Minus},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, 82, 0},
      {"[ with Shift", Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, 34, QuickKey::BracketLeft},
      {"]", Qt::Key_BracketRight, Qt::ControlModifier, 35, QuickKey::BracketRight},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, 23, QuickKey::Tab},
      {"Tab with Shift", Qt::Key_Backtab, Qt::ShiftModifier, 23, QuickKey::Tab},
      {"keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, 91, QuickKey::Delete},
      {"space", Qt::Key_Space, Qt::NoModifier, 65, QuickKey::Space},
      {"arrow", Qt::Key_Down, Qt::ShiftModifier, 116, QuickKey::Down},
      {"a digit is no letter", Qt::Key_1, Qt::NoModifier, 10, 0},
      {"a Latin-1 letter keeps its own key", Qt::Key_Eacute, Qt::NoModifier, 11, 0},
      {"a function key is no letter", Qt::Key_Escape, Qt::NoModifier, 9, 0},
      {"Return on a letter's place is still Return", Qt::Key_Return, Qt::NoModifier, 36, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(QuickKeyCode(c.QtKey, c.Modifiers, c.ScanCode), c.Code) << c.Label;
}

class PaperEditorToolsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FEditor = OpenOfflineEditor(FData, FEnv, kMe);
    ASSERT_NE(FEditor, nullptr);
    Panel()->TickCount = [this] { return FTick; };
    FEditor->Keys().TickCount = [this] { return FTick; };
    LoadProject();
  }

  // The project download ends with the base picture in the cache; the test brings its own sheets
  // (the cloud client, shared by the program, may still hold an earlier test's project record).
  void LoadProject() {
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    const QString file = TSketraCloud::BaseFileName(info->ProjectID(), info->FileType());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
    FEditor->ProjectLoad().DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 10000));
    ASSERT_TRUE(FEditor->IsAllowWork());
    ASSERT_TRUE(Panel()->Inited());
    while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
  }

  void TearDown() override {
    ClosePenStyteDlg();
    FEditor.reset();
    LineTileSize = 128;
  }

  T2DDrawPanel* Panel() const { return FEditor->DrawPanel(); }
  QWindow* Window() const { return FEditor->windowHandle(); }

  TSketraLayer* AddSheet(qint32 ACreator, qint32 APaperID = 0) {
    TSketraLayer* sheet = Panel()->Create2DLayer(kDefaultPaperColor);
    sheet->Config()->SetPaperID(APaperID);
    sheet->Config()->SetCreatorOstrelID(ACreator);
    FEditor->ToolBar().UpdateControl();
    return sheet;
  }

  TXGToolButton* Button(const char* AName) const {
    return static_cast<TXGToolButton*>(FEditor->Component(QString::fromLatin1(AName)));
  }
  TXGColorButton* Swatch(const char* AName) const {
    return static_cast<TXGColorButton*>(FEditor->Component(QString::fromLatin1(AName)));
  }
  void Click(QWidget* AButton) { QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(5, 5)); }
  void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QTest::keyClick(Window(), AKey, AModifiers);
  }

  // A rectangle dragged on the current sheet: it stays selected in the frame, the tool back at move.
  T2DDrawObjectItem* DrawRectangle(int AX = 60, int AY = 50) {
    FEditor->ToolBar().btnPencilPicClick(Button("btnRectangle"));
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, AX, AY);
    for (int step = 1; step <= 3; ++step) {
      FTick += 10;
      Panel()->MouseMove(ssLeft, AX + 30 * step, AY + 20 * step);
    }
    Panel()->MouseUp(TMouseButton::mbLeft, 0, AX + 90, AY + 60);
    FEditor->ToolBar().UpdateControl();
    return Panel()->CurDrawObject();
  }

  // Closes the message boxes that open while AAction runs and returns their texts.
  QStringList AnswerBoxes(const std::function<void()>& AAction, TDialogResult AAnswer = DR_OK) {
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget())) {
        shown << box->LbInfo()->text();
        if (AAnswer == DR_Yes || AAnswer == DR_OK)
          box->BtnOkClick();
        else
          box->BtnCancleClick();
      }
    });
    closer.start(30);
    AAction();
    return shown;
  }

  QTemporaryDir FData;
  TOfflineEditorEnv FEnv;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  quint32 FTick = 100000;
};

// The buttons of the tools that draw on a sheet (and the move tool), top to bottom.
const char* const kToolButtons[] = {"btnMove",
                                    "btnPencil",
                                    "btnLine",
                                    "btnArrow",
                                    "btnEraser",
                                    "btnRectangle",
                                    "btnRoundedRectangle",
                                    "btnCloudBox",
                                    "btnCircular",
                                    "btnColorFont",
                                    "btnVoice",
                                    "btnText"};

TEST_F(PaperEditorToolsTest, ToolButtonsSelectTheirStyleAndShowPressed) {
  AddSheet(kMe);
  const auto& tools = kToolButtons;
  for (const char* name : tools) {
    SCOPED_TRACE(name);
    TXGToolButton* b = Button(name);
    ASSERT_TRUE(b->isEnabled());
    Click(b);
    EXPECT_EQ(Panel()->DrawStyte(), TEditorToolBar::TagOf(b) & 0xFF);
    EXPECT_EQ(Panel()->CurPaperLayer()->DrawStyte(), Panel()->DrawStyte()) << "the sheet keeps its tool";
    for (const char* other : tools) EXPECT_EQ(Button(other)->IsDown(), other == name) << other;
    EXPECT_FALSE(Button("BtnHand")->IsDown());
  }
}

// A double click on a tool's button, as the mouse gives it to the window: press, release, and the
// second press and release that the system makes a double click.
void DoubleClickButton(QWidget* AWindow, QWidget* AButton) {
  QTest::mouseDClick(AWindow->windowHandle(), Qt::LeftButton, {}, AButton->mapTo(AWindow, QPoint(5, 5)));
}

TEST_F(PaperEditorToolsTest, DoubleClickedToolStaysUntilAnotherToolOrEsc) {
  TSketraLayer* sheet = AddSheet(kMe);
  auto drag = [&](int AX, int AY) {
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, AX, AY);
    for (int step = 1; step <= 3; ++step) {
      FTick += 10;
      Panel()->MouseMove(ssLeft, AX + 20 * step, AY + 15 * step);
    }
    Panel()->MouseUp(TMouseButton::mbLeft, 0, AX + 60, AY + 45);
    FEditor->ToolBar().UpdateControl();
  };
  struct TCase {
    const char* Button;
    T2DDrawStyte Style;
  };
  const TCase cases[] = {{"btnRectangle", DS_Rectangle}, {"btnRoundedRectangle", DS_RoundRect},
                         {"btnCloudBox", DS_CloudRect},  {"btnCircular", DS_Ellipse},
                         {"btnLine", DS_Straight},       {"btnArrow", DS_Arrow},
                         {"btnColorFont", DS_ColorText}, {"btnText", DS_Text}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Button);
    // A sheet of its own: a locked note tool leaves a press on an item to the item.
    Panel()->Remove2DLayer(sheet);
    sheet = AddSheet(kMe);
    TXGToolButton* b = Button(c.Button);
    DoubleClickButton(FEditor.get(), b);
    ASSERT_EQ(Panel()->DrawStyte(), c.Style);
    EXPECT_TRUE(Panel()->IsToolLocked());
    EXPECT_TRUE(b->IsDown());
    EXPECT_TRUE(b->IsLocked());
    const int count = sheet->DrawObjectList().Count();
    for (int i = 0; i < 3; ++i) {
      drag(40 + 200 * i, 60 + 100 * i);
      EXPECT_EQ(Panel()->DrawStyte(), c.Style) << "item " << i;
      EXPECT_TRUE(b->IsLocked());
    }
    EXPECT_EQ(sheet->DrawObjectList().Count(), count + 3);
    // Esc ends the lock: back at the move tool, the last item still framed.
    T2DDrawObjectItem* last = sheet->DrawObjectList().Last();
    Key(Qt::Key_Escape);
    EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
    EXPECT_FALSE(Panel()->IsToolLocked());
    EXPECT_FALSE(b->IsDown());
    EXPECT_FALSE(b->IsLocked());
    EXPECT_EQ(Panel()->CurDrawObject(), last);
    // A single click keeps the one item and the move tool after it.
    Click(b);
    EXPECT_FALSE(Panel()->IsToolLocked());
    EXPECT_FALSE(b->IsLocked());
    drag(300, 300);
    EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
    EXPECT_EQ(sheet->DrawObjectList().Count(), count + 4);
  }

  // Another tool chosen, by its button or its key, ends the lock.
  DoubleClickButton(FEditor.get(), Button("btnRectangle"));
  ASSERT_TRUE(Panel()->IsToolLocked());
  Click(Button("btnLine"));
  EXPECT_FALSE(Panel()->IsToolLocked());
  EXPECT_FALSE(Button("btnRectangle")->IsLocked());
  EXPECT_FALSE(Button("btnLine")->IsLocked());
  drag(100, 100);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
  DoubleClickButton(FEditor.get(), Button("btnRectangle"));
  Key(Qt::Key_Y);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Ellipse);
  EXPECT_FALSE(Panel()->IsToolLocked());
  // A single click on the locked tool's own button: one more item, then the move tool.
  DoubleClickButton(FEditor.get(), Button("btnRectangle"));
  Click(Button("btnRectangle"));
  EXPECT_FALSE(Panel()->IsToolLocked());
  drag(120, 120);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Move);

  // The pen and the eraser stay anyway: a double click is no lock there, and Esc leaves them.
  for (const char* name : {"btnPencil", "btnEraser"}) {
    DoubleClickButton(FEditor.get(), Button(name));
    EXPECT_FALSE(Panel()->IsToolLocked()) << name;
    EXPECT_FALSE(Button(name)->IsLocked()) << name;
    Key(Qt::Key_Escape);
    EXPECT_EQ(Panel()->DrawStyte(), TEditorToolBar::TagOf(Button(name)) & 0xFF) << name;
  }
}

TEST_F(PaperEditorToolsTest, LockedToolShowsPressedDifferently) {
  AddSheet(kMe);
  TXGToolButton* b = Button("btnRectangle");
  auto shot = [&] {
    b->repaint();
    return b->Buffer().copy();
  };
  Click(b);
  ASSERT_TRUE(b->IsDown());
  const QImage pressed = shot();
  DoubleClickButton(FEditor.get(), b);
  ASSERT_TRUE(b->IsLocked());
  const QImage locked = shot();
  EXPECT_NE(locked, pressed);
  // The corner wedge is dark whatever the icon.
  const QColor corner(locked.pixel(locked.width() - 4, locked.height() - 4));
  EXPECT_LT(corner.lightness(), QColor(pressed.pixel(pressed.width() - 4, pressed.height() - 4)).lightness());
  Key(Qt::Key_Escape);
  Click(b);
  EXPECT_EQ(shot(), pressed) << "a single click shows the plain pressed look again";
  if (const QByteArray dir = qgetenv("SKETRA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    DoubleClickButton(FEditor.get(), b);
    FEditor->ToolBar().PlToolBar()->grab().save(
        QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("tool-locked.png")));
  }
}

TEST_F(PaperEditorToolsTest, LockedNoteToolPlacesNoteAfterNoteAndEscEndsTypingFirst) {
  TSketraLayer* sheet = AddSheet(kMe);
  TViewTextEditor* box = FEditor->PaintBox()->Editor();
  DoubleClickButton(FEditor.get(), Button("btnColorFont"));
  ASSERT_TRUE(Panel()->IsToolLocked());
  const QPoint places[] = {{80, 80}, {320, 90}, {150, 260}};
  for (const QPoint& at : places) {
    QTest::mouseClick(FEditor->PaintBox(), Qt::LeftButton, {}, at);
    FEditor->ToolBar().UpdateControl();
    EXPECT_EQ(Panel()->DrawStyte(), DS_ColorText);
  }
  ASSERT_EQ(sheet->DrawObjectList().Count(), 3);
  // Typing into the last note: Esc ends the typing, keeps the text and the lock.
  auto* note = static_cast<T2DTextItem*>(sheet->DrawObjectList().Last());
  const TFloatRect r = note->ViewRect();
  QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                     QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
  EXPECT_EQ(sheet->DrawObjectList().Count(), 3) << "a press on a note is the note's, even with the tool";
  EXPECT_TRUE(note->IsEditMode());
  ASSERT_TRUE(FEditor->Keys().IsTextEditorFocused());
  Key(Qt::Key_O);
  Key(Qt::Key_K);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(note->Text(), QStringLiteral("ok"));
  EXPECT_EQ(Panel()->DrawStyte(), DS_ColorText);
  EXPECT_TRUE(Panel()->IsToolLocked());
  // The next Esc is the lock's.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
  EXPECT_FALSE(Panel()->IsToolLocked());
}

TEST_F(PaperEditorToolsTest, SpaceGivesBackALockedToolLocked) {
  TSketraLayer* sheet = AddSheet(kMe);
  DoubleClickButton(FEditor.get(), Button("btnCircular"));
  ASSERT_TRUE(Panel()->IsToolLocked());
  QTest::keyPress(Window(), Qt::Key_Space);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Handle);
  QTest::keyRelease(Window(), Qt::Key_Space);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Ellipse);
  EXPECT_TRUE(Panel()->IsToolLocked());
  EXPECT_TRUE(Button("btnCircular")->IsLocked());
  for (int i = 0; i < 2; ++i) {
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, 50 + 100 * i, 50);
    FTick += 10;
    Panel()->MouseMove(ssLeft, 90 + 100 * i, 90);
    Panel()->MouseUp(TMouseButton::mbLeft, 0, 90 + 100 * i, 90);
    FEditor->ToolBar().UpdateControl();
    EXPECT_EQ(Panel()->DrawStyte(), DS_Ellipse);
  }
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);
}

TEST_F(PaperEditorToolsTest, DroppedFileThatIsNoPictureIsNamedInTheTipLine) {
  TSketraLayer* sheet = AddSheet(kMe);
  QLabel* tip = FEditor->StatusBar().LbTipInfo();
  ASSERT_FALSE(tip->isVisible()) << "nothing to say about an editable sheet";
  const QString txt = FData.filePath(QStringLiteral("minutes.txt"));
  {
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  QImage image(30, 20, QImage::Format_ARGB32);
  image.fill(0xFF102030u);
  const QString png = FData.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(image.save(png, "PNG"));
  auto drop = [&](const QStringList& AFiles, QPoint AAt) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : AFiles) urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    QDragEnterEvent enter(AAt, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FEditor->PaintBox(), &enter);
    QDropEvent e(QPointF(AAt), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FEditor->PaintBox(), &e);
  };
  const QPoint middle(FEditor->PaintBox()->width() / 2, FEditor->PaintBox()->height() / 2);
  drop({txt, png}, middle);
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1) << "the picture is placed all the same";
  const TFloatRect r = sheet->DrawObjectList()[0]->Location();
  const QPointF at = Panel()->ControlToBitmap(middle.x(), middle.y());
  EXPECT_EQ(QPointF(std::nearbyint(at.x()), std::nearbyint(at.y())), QPointF(r.Left, r.Top))
      << "at the drop point";
  EXPECT_TRUE(tip->isVisible());
  EXPECT_TRUE(tip->text().contains(QStringLiteral("「minutes.txt」不是图片"))) << tip->text().toStdString();
  // The next change brings back the tip about the sheet (none here).
  Key(Qt::Key_R);
  EXPECT_FALSE(tip->isVisible());
}

TEST_F(PaperEditorToolsTest, ToolsOfASheetTheUserMayNotChangeStayDisabled) {
  struct TCase {
    const char* Label;
    qint32 Creator;
    bool Visible;
  };
  const TCase cases[] = {{"another user's sheet", kOther, true}, {"own hidden sheet", kMe, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TSketraLayer* sheet = AddSheet(c.Creator);
    sheet->SetVisible(c.Visible);
    FEditor->ToolBar().UpdateControl();
    for (const char* name : {"btnLine", "btnEraser", "BtnThickness2"}) {
      Click(Button(name));
      EXPECT_FALSE(Button(name)->isEnabled()) << name;
      EXPECT_FALSE(Button(name)->IsDown()) << name;
    }
    Key(Qt::Key_S);
    Key(Qt::Key_R);
    Key(Qt::Key_W);
    Key(Qt::Key_K);
    Key(Qt::Key_O);
    EXPECT_EQ(Panel()->DrawStyte(), DS_Handle);
    Click(Swatch("XGColorButton4"));
    EXPECT_NE(sheet->PenStyte()->PenColor(), PC_Yellow);
    EXPECT_FALSE(sheet->Modified());
    Panel()->Remove2DLayer(sheet);
  }
}

TEST_F(PaperEditorToolsTest, PenKindMenuMakesThePenAVectorPen) {
  AddSheet(kMe);
  TXGMenuItem& kinds = FEditor->ToolBar().PpMenuPenStyle()->Items();
  ASSERT_EQ(kinds.Count(), 2);
  EXPECT_TRUE(Button("btnPencil")->IsDropDown());
  Key(Qt::Key_B);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Pen);
  kinds.Item(1)->Click();
  EXPECT_EQ(Panel()->DrawStyte(), DS_AffineLine);
  EXPECT_TRUE(kinds.Item(1)->Checked);
  EXPECT_FALSE(kinds.Item(0)->Checked);
  EXPECT_TRUE(Button("btnPencil")->IsDown());
  Key(Qt::Key_V);
  Key(Qt::Key_B);
  EXPECT_EQ(Panel()->DrawStyte(), DS_AffineLine);
  kinds.Item(0)->Click();
  EXPECT_EQ(Panel()->DrawStyte(), DS_Pen);
}

// The drop-down part of a button with a kind menu: where a user opens the menu.
void ClickDropPart(TXGToolButton* AButton) {
  QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(AButton->width() - 3, AButton->height() / 2));
}

// A menu's row clicked: pointed at (offscreen windows do not stack, so the row is marked as the
// pointer would mark it), then pressed and released there.
void ClickMenuRow(TXGPopupMenu* AMenu, int ARow) {
  ASSERT_TRUE(AMenu->IsPopup());
  TXGMenuPopWindow* window = AMenu->RootWindow();
  window->SelectRow(ARow);
  QTest::mouseClick(window, Qt::LeftButton, {}, window->Row(ARow)->ItemRect.center());
}

TEST_F(PaperEditorToolsTest, PenKindMenuOpensFromThePenButtonAndDrawsVectorStrokes) {
  TSketraLayer* sheet = AddSheet(kMe);
  TXGToolButton* pen = Button("btnPencil");
  TXGPopupMenu* kinds = FEditor->ToolBar().PpMenuPenStyle();
  ClickDropPart(pen);
  const T2DDrawStyte before = Panel()->DrawStyte();
  ASSERT_TRUE(kinds->IsPopup()) << "the pen button's arrow opens its kind menu";
  EXPECT_EQ(Panel()->DrawStyte(), before) << "opening the menu chooses nothing yet";
  ClickMenuRow(kinds, 1);
  EXPECT_FALSE(kinds->IsPopup());
  EXPECT_EQ(Panel()->DrawStyte(), DS_AffineLine);
  EXPECT_TRUE(pen->IsDown());
  EXPECT_EQ(pen->toolTip(), QStringLiteral("矢量画笔(B)"));

  // A drag draws one vector stroke through the points the mouse went.
  Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 100);
  for (int step = 1; step <= 6; ++step) {
    FTick += 10;
    Panel()->MouseMove(ssLeft, 100 + 15 * step, 100 + (step % 2) * 20);
  }
  Panel()->MouseUp(TMouseButton::mbLeft, 0, 190, 100);
  FEditor->ToolBar().UpdateControl();
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  auto* stroke = dynamic_cast<T2DAffineLineItem*>(sheet->DrawObjectList()[0]);
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(stroke->DrawStyte, DS_AffineLine);
  EXPECT_GE(stroke->PointList()->Count(), 4);
  EXPECT_TRUE(stroke->Inited());
  EXPECT_TRUE(sheet->Modified());

  // B keeps the kind the button holds; the menu's first row brings the pixel pen back.
  Key(Qt::Key_B);
  EXPECT_EQ(Panel()->DrawStyte(), DS_AffineLine);
  ClickDropPart(pen);
  ClickMenuRow(kinds, 0);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Pen);
  EXPECT_EQ(pen->toolTip(), QStringLiteral("画笔(B)"));
}

TEST_F(PaperEditorToolsTest, TextKindsByButtonMenuAndKeys) {
  AddSheet(kMe);
  TXGToolButton* colour = Button("btnColorFont");
  TXGToolButton* plain = Button("btnText");
  TXGPopupMenu* kinds = FEditor->ToolBar().PpMenuTextStyle();
  ASSERT_EQ(kinds->Items().Count(), 3);
  EXPECT_EQ(kinds->Items().Item(1)->Caption, QStringLiteral("圆角矩形标注"));
  EXPECT_EQ(kinds->Items().Item(2)->Caption, QStringLiteral("椭圆标注"));
  struct TCase {
    const char* Label;
    std::function<void()> Act;
    T2DDrawStyte Style;
    const char* ColourHint;  // the coloured text button's hint afterwards
  };
  const TCase cases[] = {
      {"the menu's second row",
       [&] {
         ClickDropPart(colour);
         ClickMenuRow(kinds, 1);
       },
       DS_TextRoundRect, "圆角矩形标注(K)"},
      {"a click on the button keeps its kind", [&] { Click(colour); }, DS_TextRoundRect, "圆角矩形标注(K)"},
      {"O", [&] { Key(Qt::Key_O); }, DS_TextEllipse, "椭圆标注(O)"},
      {"T", [&] { Key(Qt::Key_T); }, DS_ColorText, "文字(T)"},
      {"K", [&] { Key(Qt::Key_K); }, DS_TextRoundRect, "圆角矩形标注(K)"},
      {"W", [&] { Key(Qt::Key_W); }, DS_Text, "圆角矩形标注(K)"},
      {"V", [&] { Key(Qt::Key_V); }, DS_Move, "圆角矩形标注(K)"},
      {"the plain text button", [&] { Click(plain); }, DS_Text, "圆角矩形标注(K)"},
      {"the menu's first row",
       [&] {
         ClickDropPart(colour);
         ClickMenuRow(kinds, 0);
       },
       DS_ColorText, "文字(T)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    c.Act();
    EXPECT_EQ(Panel()->DrawStyte(), c.Style);
    EXPECT_EQ(colour->toolTip(), QString::fromUtf8(c.ColourHint));
    const bool onColour = c.Style == DS_ColorText || c.Style == DS_TextRoundRect || c.Style == DS_TextEllipse;
    EXPECT_EQ(colour->IsDown(), onColour);
    EXPECT_EQ(plain->IsDown(), c.Style == DS_Text);
    if (onColour) {
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kinds->Items().Item(i)->Checked, kinds->Items().Item(i)->Tag == c.Style) << i;
    }
  }
  EXPECT_EQ(plain->toolTip(), QStringLiteral("文本(W)"));

  // The bar at its own size with each kind on its button, the kind's own tool pressed; with
  // SKETRA_SCREENSHOT_DIR set it is kept as tool-kinds.png.
  const std::function<void()> kindsShown[] = {[&] { Key(Qt::Key_T); }, [&] { Key(Qt::Key_K); },
                                              [&] { Key(Qt::Key_O); }, [&] { Key(Qt::Key_W); },
                                              [&] {
                                                ClickDropPart(Button("btnPencil"));
                                                ClickMenuRow(FEditor->ToolBar().PpMenuPenStyle(), 1);
                                              }};
  const QSize bar = FEditor->ToolBar().PlToolBar()->size();
  QImage shots(bar.width() * static_cast<int>(std::size(kindsShown)), 250, QImage::Format_ARGB32);
  shots.fill(Qt::white);
  QPainter paint(&shots);
  int column = 0;
  for (const auto& show : kindsShown) {
    show();
    QTest::qWait(10);
    const QImage grabbed = FEditor->ToolBar().PlToolBar()->grab().toImage();
    // Each icon is drawn: no kind leaves its button blank.
    for (TXGToolButton* b : {colour, plain, Button("btnPencil")}) {
      const QRect r = b->geometry().adjusted(6, 6, -10, -6);
      int dark = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) dark += qGray(grabbed.pixel(x, y)) < 128;
      EXPECT_GT(dark, 8) << b->objectName().toStdString() << " in shot " << column;
    }
    paint.drawImage(QPoint(bar.width() * column++, 0), grabbed.copy(0, 0, bar.width(), 250));
  }
  paint.end();
  const QByteArray dir = qgetenv("SKETRA_SCREENSHOT_DIR");
  if (!dir.isEmpty())
    shots.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("tool-kinds.png")));
}

TEST_F(PaperEditorToolsTest, CalloutDragChoosesTheTailCornerFacingThePress) {
  TSketraLayer* sheet = AddSheet(kMe);
  struct TCase {
    const char* Label;
    int DX, DY;
    TFrameType Tail;
  };
  // The bubble goes where the drag goes; its tail points back at the press.
  const TCase cases[] = {
      {"down and right", 60, 40, FTLeftTop},   {"down and left", -60, 40, FTRightTop},
      {"up and right", 60, -40, FTLeftBottom}, {"up and left", -60, -40, FTRightBottom},
      {"straight down", 0, 50, FTLeftTop},     {"straight left", -50, 0, FTRightTop},
      {"a click, no drag", 0, 0, FTLeftTop},   {"a wobble up and left", -2, -3, FTLeftTop},
  };
  const struct {
    Qt::Key Key;
    T2DDrawStyte Kind;
  } kinds[] = {{Qt::Key_K, DS_TextRoundRect}, {Qt::Key_O, DS_TextEllipse}};
  const int zooms[] = {3, 4};  // 100 % and 200 %: the tail's tip lands on the press at both
  for (const int zoom : zooms) {
    Panel()->ChangeScale(zoom);
    for (const auto& kind : kinds) {
      for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Label) + ", kind " + std::to_string(kind.Kind) + ", zoom step " +
                     std::to_string(zoom));
        Key(kind.Key);
        ASSERT_EQ(Panel()->DrawStyte(), kind.Kind);
        const int count = sheet->DrawObjectList().Count();
        const QPoint press(400, 300);
        Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, press.x(), press.y());
        for (int step = 1; step <= 4; ++step) {
          FTick += 10;
          Panel()->MouseMove(ssLeft, press.x() + c.DX * step / 4, press.y() + c.DY * step / 4);
        }
        EXPECT_EQ(sheet->DrawObjectList().Count(), count) << "the release places it";
        Panel()->MouseUp(TMouseButton::mbLeft, 0, press.x() + c.DX, press.y() + c.DY);
        FEditor->ToolBar().UpdateControl();
        ASSERT_EQ(sheet->DrawObjectList().Count(), count + 1);
        auto* callout = dynamic_cast<T2DTextFrameBaseItem*>(sheet->DrawObjectList().Last());
        ASSERT_NE(callout, nullptr);
        EXPECT_EQ(callout->DrawStyte, kind.Kind);
        EXPECT_EQ(callout->FrameType(), c.Tail);
        const QPoint tip = callout->TailTip(callout->ViewRect());
        EXPECT_LE((tip - press).manhattanLength(), 2) << tip.x() << ", " << tip.y();
        const TFloatRect r = callout->Location();
        EXPECT_FLOAT_EQ(r.Right - r.Left, 180);
        EXPECT_FLOAT_EQ(r.Bottom - r.Top, 80);
        // Placed as every note: framed, the sheet changed, back at the move tool.
        EXPECT_EQ(sheet->GetSelection(), callout);
        EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
        EXPECT_TRUE(sheet->Modified());
        EXPECT_TRUE(Button("btnUndo")->isEnabled());
      }
    }
  }
  // One undo takes the last callout back.
  const int count = sheet->DrawObjectList().Count();
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(sheet->DrawObjectList().Count(), count - 1);
}

TEST_F(PaperEditorToolsTest, PlainNotesAndCalloutsComeBackFromTheArchive) {
  TSketraLayer* sheet = AddSheet(kMe);
  // Typed as the keyboard would, into the box a double click opens; Esc closes it.
  auto type = [&](T2DDrawObjectItem* AItem, const QString& AText) {
    const TFloatRect r = AItem->ViewRect();
    QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                       QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
    ASSERT_TRUE(FEditor->Keys().IsTextEditorFocused());
    for (const QChar ch : AText) Key(static_cast<Qt::Key>(Qt::Key_A + (ch.unicode() - 'a')));
    Key(Qt::Key_Escape);
    ASSERT_FALSE(FEditor->Keys().IsTextEditorFocused());
  };
  auto drag = [&](int AX, int AY, int ADX, int ADY) {
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, AX, AY);
    FTick += 10;
    Panel()->MouseMove(ssLeft, AX + ADX, AY + ADY);
    Panel()->MouseUp(TMouseButton::mbLeft, 0, AX + ADX, AY + ADY);
    FEditor->ToolBar().UpdateControl();
    return sheet->DrawObjectList().Last();
  };
  Click(Button("btnText"));
  T2DDrawObjectItem* plain = drag(60, 60, 0, 0);
  ASSERT_EQ(plain->DrawStyte, DS_Text);
  ASSERT_NE(dynamic_cast<T2DTextItem*>(plain), nullptr);
  EXPECT_EQ(dynamic_cast<T2DColorTextItem*>(plain), nullptr) << "a plain note has no box";
  type(plain, QStringLiteral("plain"));
  Key(Qt::Key_K);
  T2DDrawObjectItem* round = drag(500, 120, -40, 40);
  type(round, QStringLiteral("round"));
  Key(Qt::Key_O);
  T2DDrawObjectItem* oval = drag(200, 400, 40, -40);
  type(oval, QStringLiteral("oval"));
  ASSERT_EQ(static_cast<T2DTextFrameBaseItem*>(round)->FrameType(), FTRightTop);
  ASSERT_EQ(static_cast<T2DTextFrameBaseItem*>(oval)->FrameType(), FTLeftBottom);

  const QString archive = FData.filePath(QStringLiteral("notes.zip"));
  ASSERT_TRUE(sheet->WriteArchive(archive));
  TSketraLayer* again = AddSheet(kMe);
  again->LoadArchive(archive, Panel()->ProjectPath());
  ASSERT_EQ(again->DrawObjectList().Count(), 3);
  const QString texts[] = {QStringLiteral("plain"), QStringLiteral("round"), QStringLiteral("oval")};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const T2DDrawObjectItem* before = sheet->DrawObjectList()[i];
    const T2DDrawObjectItem* after = again->DrawObjectList()[i];
    EXPECT_EQ(after->DrawStyte, before->DrawStyte);
    EXPECT_EQ(ObjectToJson(after), ObjectToJson(before));
    EXPECT_EQ(static_cast<const T2DTextItem*>(after)->Text(), texts[i]);
    EXPECT_EQ(after->Location().Left, before->Location().Left);
    EXPECT_EQ(after->Location().Top, before->Location().Top);
    // The archive keeps no tail: a callout read back has its tail at the top left.
    if (auto* callout = dynamic_cast<const T2DTextFrameBaseItem*>(after))
      EXPECT_EQ(callout->FrameType(), FTLeftTop);
  }
  // And the second archive is the first one's twin.
  const QString twice = FData.filePath(QStringLiteral("again.zip"));
  ASSERT_TRUE(again->WriteArchive(twice));
  TSketraLayer* third = AddSheet(kMe);
  third->LoadArchive(twice, Panel()->ProjectPath());
  ASSERT_EQ(third->DrawObjectList().Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ObjectToJson(third->DrawObjectList()[i]), ObjectToJson(again->DrawObjectList()[i]));
}

TEST_F(PaperEditorToolsTest, ColourWithoutSelectionSetsThePenAndMarksTheSheet) {
  TSketraLayer* sheet = AddSheet(kMe);
  sheet->SetModified(false);
  FEditor->ToolBar().UpdateControl();
  ASSERT_FALSE(Button("btnSave")->isEnabled());
  Click(Swatch("XGColorButton4"));
  EXPECT_EQ(sheet->PenStyte()->PenColor(), PC_Yellow);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(Button("btnSave")->isEnabled());
  EXPECT_TRUE(Swatch("XGColorButton4")->IsDown());
  EXPECT_FALSE(Swatch("ColorBtn")->IsDown());

  // A width is the pen's only: the sheet is not modified by it.
  sheet->SetModified(false);
  Click(Button("BtnThickness3"));
  EXPECT_EQ(sheet->PenStyte()->PenThickness(), PT_Three);
  EXPECT_FALSE(sheet->Modified());
  EXPECT_TRUE(Button("BtnThickness3")->IsDown());
  EXPECT_FALSE(Button("BtnThickness1")->IsDown());

  // The pen style window's buttons run the same handlers.
  ToolWindowEvents().OnColorClick(nullptr, PC_Green);
  ToolWindowEvents().OnWidthClick(nullptr, 3);
  EXPECT_EQ(sheet->PenStyte()->PenColor(), PC_Green);
  EXPECT_EQ(sheet->PenStyte()->PenThickness(), PT_Two);
  EXPECT_TRUE(Swatch("XGColorButton6")->IsDown());
  EXPECT_TRUE(Button("BtnThickness2")->IsDown());
}

TEST_F(PaperEditorToolsTest, ColourAndWidthOfTheSelectedItem) {
  TSketraLayer* sheet = AddSheet(kMe);
  T2DDrawObjectItem* item = DrawRectangle();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(sheet->GetSelection(), item);
  sheet->SetModified(false);
  Click(Swatch("ColorBtn"));
  EXPECT_EQ(item->PenColor(), QStringLiteral("4278190080"));
  EXPECT_TRUE(sheet->Modified());
  sheet->SetModified(false);
  ToolWindowEvents().OnColorClick(nullptr, PC_Red);
  EXPECT_EQ(item->PenColor(), QStringLiteral("4294901760"));
  EXPECT_TRUE(Swatch("XGColorButton3")->IsDown());
  sheet->SetModified(false);
  Click(Button("BtnThickness3"));
  EXPECT_EQ(item->Thickness(), 6);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_EQ(sheet->PenStyte()->PenThickness(), PT_One) << "the pen keeps its own width";

  // The buttons follow the selected item; a width the bar has no button for leaves them as they were.
  struct TCase {
    int Width;
    const char* Down;  // the button pressed afterwards
  };
  const TCase widths[] = {{1, "BtnThickness1"}, {2, "BtnThickness1"}, {3, "BtnThickness2"},
                          {5, "BtnThickness2"}, {6, "BtnThickness3"}, {12, "BtnThickness3"}};
  for (const TCase& c : widths) {
    SCOPED_TRACE(c.Width);
    item->SetThickness(c.Width);
    FEditor->ToolBar().UpdateControl();
    for (const char* name : {"BtnThickness1", "BtnThickness2", "BtnThickness3"})
      EXPECT_EQ(Button(name)->IsDown(), std::string(name) == c.Down) << name;
  }
  struct TColourCase {
    const char* Text;
    const char* Down;
  };
  const TColourCase colours[] = {{"4294967295", "XGColorButton2"},
                                 {"4278190335", "XGColorButton5"},
                                 {"4278220032", "XGColorButton6"},
                                 // Alpha does not count; a colour of no button leaves them as they were.
                                 {"2164260608", "XGColorButton4"},
                                 {"4286611584", "XGColorButton4"}};
  for (const TColourCase& c : colours) {
    SCOPED_TRACE(c.Text);
    item->SetPenColor(QString::fromLatin1(c.Text));
    FEditor->ToolBar().UpdateControl();
    for (const char* name : {"ColorBtn", "XGColorButton2", "XGColorButton3", "XGColorButton4",
                             "XGColorButton5", "XGColorButton6"})
      EXPECT_EQ(Swatch(name)->IsDown(), std::string(name) == c.Down) << name;
  }
  // Without a selection the pen style shows again.
  Panel()->ClearSelection();
  FEditor->ToolBar().UpdateControl();
  EXPECT_TRUE(Swatch("XGColorButton3")->IsDown());
  EXPECT_TRUE(Button("BtnThickness1")->IsDown());
}

TEST_F(PaperEditorToolsTest, AnotherToolShowsThePenAgain) {
  TSketraLayer* sheet = AddSheet(kMe);
  T2DDrawObjectItem* item = DrawRectangle();
  ASSERT_NE(item, nullptr);
  Click(Swatch("XGColorButton5"));
  Click(Button("BtnThickness3"));
  EXPECT_EQ(item->Thickness(), 6);
  Key(Qt::Key_Y);
  EXPECT_EQ(Panel()->CurDrawObject(), nullptr);
  EXPECT_EQ(sheet->PenStyte()->PenColor(), PC_Red);
  EXPECT_TRUE(Swatch("XGColorButton3")->IsDown());
  EXPECT_TRUE(Button("BtnThickness1")->IsDown());
}

TEST_F(PaperEditorToolsTest, WidthButtonsDrawABarAsHighAsTheirWidth) {
  AddSheet(kMe);
  for (const char* name : {"BtnThickness1", "BtnThickness2", "BtnThickness3"}) {
    SCOPED_TRACE(name);
    TXGToolButton* b = Button(name);
    b->repaint();
    const QImage& shot = b->Buffer();
    ASSERT_FALSE(shot.isNull());
    const int width = TEditorToolBar::TagOf(b);
    int rows = 0;
    for (int y = 0; y < shot.height(); ++y)
      rows += QColor(shot.pixel(shot.width() / 2, y)) == QColor(0x0D, 0x34, 0x47);
    EXPECT_EQ(rows, width);
    EXPECT_EQ(QColor(shot.pixel(7, shot.height() / 2)), QColor(shot.pixel(7, 1)))
        << "8 pixels in from the ends";
  }
}

TEST_F(PaperEditorToolsTest, LetterShortcutsActAsTheirButtons) {
  AddSheet(kMe);
  struct TCase {
    Qt::Key Key;
    T2DDrawStyte Style;
  };
  const TCase cases[] = {{Qt::Key_A, DS_Arrow},     {Qt::Key_B, DS_Pen},       {Qt::Key_C, DS_CloudRect},
                         {Qt::Key_E, DS_Eraser},    {Qt::Key_F, DS_RoundRect}, {Qt::Key_M, DS_Audio},
                         {Qt::Key_R, DS_Rectangle}, {Qt::Key_S, DS_Straight},  {Qt::Key_T, DS_ColorText},
                         {Qt::Key_V, DS_Move},      {Qt::Key_Y, DS_Ellipse}};
  // Shift and Alt do not change a letter.
  for (Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
        Qt::KeyboardModifiers(Qt::AltModifier)}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(int(c.Key));
      FEditor->ToolBar().btnPencilPicClick(Button("BtnHand"));
      FEditor->ToolBar().btnPencilPicClick(Button("btnMove"));
      if (c.Style == DS_Move) FEditor->ToolBar().btnPencilPicClick(Button("btnLine"));
      Key(c.Key, mods);
      EXPECT_EQ(Panel()->DrawStyte(), c.Style) << int(mods);
    }
  }
  // I: back to the move tool and a picture chosen in the open dialog (here: none).
  int asked = 0;
  Panel()->OnChoosePicture = [&asked] {
    ++asked;
    return QString();
  };
  FEditor->ToolBar().btnPencilPicClick(Button("btnLine"));
  Key(Qt::Key_I);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
  EXPECT_EQ(Panel()->CurPaperLayer()->DrawObjectList().Count(), 0);
}

TEST_F(PaperEditorToolsTest, CtrlLettersOutsideTheTableDoNothing) {
  TSketraLayer* sheet = AddSheet(kMe);
  T2DDrawObjectItem* item = DrawRectangle();
  ASSERT_NE(item, nullptr);
  const int scale = Panel()->ScaleIndex();
  for (Qt::Key key :
       {Qt::Key_A, Qt::Key_B, Qt::Key_E, Qt::Key_T, Qt::Key_G, Qt::Key_M, Qt::Key_Delete, Qt::Key_Tab}) {
    SCOPED_TRACE(int(key));
    Key(key, Qt::ControlModifier);
    EXPECT_EQ(Panel()->DrawStyte(), DS_Move);
    EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
    EXPECT_FALSE(FEditor->SheetList().IsShowPaperList());
    EXPECT_FALSE(IsPenStyteDlgShowing());
    EXPECT_EQ(Panel()->ScaleIndex(), scale);
  }
}

TEST_F(PaperEditorToolsTest, CtrlShortcutsUndoRedoZoomAndDelete) {
  TSketraLayer* sheet = AddSheet(kMe);
  ASSERT_NE(DrawRectangle(), nullptr);
  ASSERT_TRUE(Button("btnUndo")->isEnabled());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  EXPECT_TRUE(Button("btnBack")->isEnabled());
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);

  // Delete takes the selected item; undo brings it back.
  Panel()->SetCurDrawObject(sheet->DrawObjectList()[0]);
  Key(Qt::Key_Delete);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  Click(Button("btnUndo"));
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
  Click(Button("btnBack"));
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);

  // Ctrl+= and Ctrl+- step the zoom, within the table, and the zoom button says where it is.
  Panel()->ChangeScale(5);
  Key(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 6);
  Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 6);
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("400%"));
  for (int i = 0; i < 8; ++i) Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 0);
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("25%"));
  // The chord counts as it was held: Ctrl let go just before the key still zooms.
  Panel()->ChangeScale(3);
  QTest::keyPress(Window(), Qt::Key_Control);
  QTest::keyPress(Window(), Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyRelease(Window(), Qt::Key_Control, Qt::ControlModifier);
  QTest::keyRelease(Window(), Qt::Key_Equal);
  EXPECT_EQ(Panel()->ScaleIndex(), 4);
  // The keypad's minus is another key.
  Panel()->ChangeScale(3);
  Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 3);
}

TEST_F(PaperEditorToolsTest, ArrowsNudgeTheSelectedItemAndShiftSizesIt) {
  AddSheet(kMe);
  T2DDrawObjectItem* item = DrawRectangle();
  ASSERT_NE(item, nullptr);
  const TFloatRect before = item->Location();
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Up);
  EXPECT_NEAR(item->Location().Left, before.Left + 2, 0.01);
  EXPECT_NEAR(item->Location().Top, before.Top - 1, 0.01);
  const double width = item->Location().Right - item->Location().Left;
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_NEAR(item->Location().Right - item->Location().Left, width - 1, 0.01);
  EXPECT_NEAR(item->Location().Left, before.Left + 2, 0.01) << "sizing keeps the left edge";
}

TEST_F(PaperEditorToolsTest, TabTogglesTheSheetListButNotWithAlt) {
  AddSheet(kMe);
  Key(Qt::Key_Tab);
  EXPECT_TRUE(FEditor->SheetList().IsShowPaperList());
  Key(Qt::Key_Tab, Qt::AltModifier);
  EXPECT_TRUE(FEditor->SheetList().IsShowPaperList());
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(FEditor->SheetList().IsShowPaperList());
  // Alt let go before Tab: still Alt+Tab, the window manager's.
  QTest::keyPress(Window(), Qt::Key_Alt);
  QTest::keyPress(Window(), Qt::Key_Tab, Qt::AltModifier);
  QTest::keyRelease(Window(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(Window(), Qt::Key_Tab);
  EXPECT_FALSE(FEditor->SheetList().IsShowPaperList());
}

TEST_F(PaperEditorToolsTest, CtrlBracketsReorderTheSelectedRow) {
  for (qint32 id : {11, 12, 13}) AddSheet(kMe, id);
  auto order = [this] {
    QString ids;
    for (int i = 0; i < Panel()->PaperLayerList().Count(); ++i)
      ids += QString::number(Panel()->PaperLayerList()[i]->Config()->PaperID());
    return ids;
  };
  // No row selected: nothing moves.
  ASSERT_EQ(FEditor->SheetList().SelectedPaperRow(), -1);
  Key(Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(order(), QStringLiteral("111213"));
  TSketraLayer* current = Panel()->CurPaperLayer();

  struct TCase {
    const char* Label;
    int Row;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char* Order;  // bottom first
    int RowAfter;
  };
  const TCase cases[] = {
      {"up from the middle", 1, Qt::Key_BracketLeft, Qt::ControlModifier, "111312", 0},
      {"up on the top row", 0, Qt::Key_BracketLeft, Qt::ControlModifier, "111213", 0},
      {"down from the top", 0, Qt::Key_BracketRight, Qt::ControlModifier, "111312", 1},
      {"down on the last row", 2, Qt::Key_BracketRight, Qt::ControlModifier, "111213", 2},
      {"to the top", 2, Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, "121311", 0},
      {"to the bottom", 0, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "131112", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // From bottom 11, 12, 13 each time.
    for (qint32 id : {11, 12, 13}) {
      for (int i = 0; i < 3; ++i)
        if (Panel()->PaperLayerList()[i]->Config()->PaperID() == id) Panel()->MovePaperLayer(i, id - 11);
    }
    ASSERT_EQ(order(), QStringLiteral("111213"));
    FEditor->SheetList().SetLastIndex(c.Row);
    FEditor->SheetList().SelectLastIndex();
    Key(c.Key, c.Mods);
    EXPECT_EQ(order(), QString::fromLatin1(c.Order));
    EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), c.RowAfter);
    EXPECT_EQ(Panel()->CurPaperLayer(), current) << "the current sheet stays";
  }
}

TEST_F(PaperEditorToolsTest, TextEditorKeepsItsKeys) {
  TSketraLayer* sheet = AddSheet(kMe);
  ASSERT_NE(DrawRectangle(), nullptr);
  FEditor->ToolBar().btnPencilPicClick(Button("btnLine"));
  TViewTextEditor* box = FEditor->PaintBox()->Editor();
  Panel()->SetCurDrawObject(sheet->DrawObjectList()[0]);
  box->show();
  box->setFocus();
  ASSERT_TRUE(FEditor->Keys().IsTextEditorFocused());
  Key(Qt::Key_T);
  Key(Qt::Key_Space);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Tab);
  Key(Qt::Key_E, Qt::ShiftModifier);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Straight) << "neither T nor space changed the tool";
  EXPECT_FALSE(Panel()->VKSPACEDown());
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1) << "Delete edited the text";
  EXPECT_FALSE(FEditor->SheetList().IsShowPaperList());
  EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("t "))) << box->toPlainText().toStdString();

  // Away from the box the keys are shortcuts again.
  box->hide();
  FEditor->PaintBox()->setFocus();
  Key(Qt::Key_T);
  EXPECT_EQ(Panel()->DrawStyte(), DS_ColorText);
}

TEST_F(PaperEditorToolsTest, WhatIsTypedIntoANoteIsThereForWhateverReadsTheSheetsNext) {
  const QString kLoseText = QStringLiteral("您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？");
  TViewTextEditor* box = FEditor->PaintBox()->Editor();
  // Zoomed in so that the view has something to scroll.
  Panel()->ChangeScale(4);
  auto wheel = [this](int ADelta) {
    const QPointF at(300, 300);
    QWheelEvent e(at, FEditor->PaintBox()->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(FEditor->PaintBox(), &e);
  };
  struct TCase {
    const char* Name;
    // The note's sheet, the note, and another sheet of the user's.
    std::function<void(TSketraLayer* ASheet, T2DTextItem* ANote, TSketraLayer* AOther)> Then;
    bool BoxStaysOpen;
  };
  const TCase cases[] = {
      {"Esc", [&](TSketraLayer*, T2DTextItem*, TSketraLayer*) { Key(Qt::Key_Escape); }, false},
      {"the close question",
       [&](TSketraLayer*, T2DTextItem*, TSketraLayer*) {
         EXPECT_EQ(AnswerBoxes([&] { FEditor->close(); }, DR_Cancel), QStringList{kLoseText});
         EXPECT_TRUE(FEditor->isVisible());
       },
       true},
      {"a draft",
       [&](TSketraLayer* ASheet, T2DTextItem*, TSketraLayer*) {
         FEditor->Drafts().WriteDrafts(true);
         EXPECT_TRUE(QFileInfo::exists(FEditor->Drafts().DraftFileOf(ASheet)));
       },
       true},
      {"the markup list",
       [&](TSketraLayer*, T2DTextItem* ANote, TSketraLayer*) {
         FEditor->Markup().ShowMarkupList(true);
         QTest::qWait(20);
         bool listed = false;
         for (const TMarkupRow& row : FEditor->Markup().MarkupList()->Rows())
           if (row.Item == ANote) listed = row.Text == QStringLiteral("ok");
         EXPECT_TRUE(listed);
         FEditor->Markup().ShowMarkupList(false);
       },
       true},
      {"an export",
       [&](TSketraLayer*, T2DTextItem*, TSketraLayer*) {
         const QString csv = FData.filePath(QStringLiteral("typed.csv"));
         ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Csv, csv));
         QFile f(csv);
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("ok")));
       },
       true},
      {"a zoom",
       [&](TSketraLayer*, T2DTextItem*, TSketraLayer*) {
         Panel()->ChangeScale(5);
         Panel()->ChangeScale(4);
       },
       true},
      {"a scroll", [&](TSketraLayer*, T2DTextItem*, TSketraLayer*) { wheel(-240); }, true},
      {"another sheet made current",
       [&](TSketraLayer*, T2DTextItem*, TSketraLayer* AOther) {
         FEditor->SheetList().SelectPaperLayer(AOther, true);
         EXPECT_FALSE(AOther->Modified()) << "only the note's own sheet is changed";
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSketraLayer* other = AddSheet(kMe);
    other->SetModified(false);
    TSketraLayer* sheet = AddSheet(kMe);
    auto* note = static_cast<T2DTextItem*>(Panel()->Add2DControl(CS_ColorText, 200, 150));
    ASSERT_NE(note, nullptr);
    sheet->SetModified(false);
    FEditor->ToolBar().UpdateControl();
    ASSERT_FALSE(Button("btnSave")->isEnabled());
    // Opened with a double click on the note, typed into as the keyboard would.
    const TFloatRect r = note->ViewRect();
    QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                       QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
    ASSERT_TRUE(note->IsEditMode());
    ASSERT_TRUE(FEditor->Keys().IsTextEditorFocused());
    Key(Qt::Key_O);
    Key(Qt::Key_K);
    ASSERT_EQ(box->toPlainText(), QStringLiteral("ok"));
    // The typed text counts as a change at once: Save lights up.
    EXPECT_TRUE(Button("btnSave")->isEnabled());

    c.Then(sheet, note, other);
    EXPECT_EQ(note->Text(), QStringLiteral("ok"));
    EXPECT_TRUE(sheet->Modified());
    EXPECT_EQ(box->isVisible(), c.BoxStaysOpen);
    EXPECT_EQ(note->IsEditMode(), c.BoxStaysOpen);
    if (c.BoxStaysOpen) {
      // The box stays over its note, wherever the view moved it.
      const TFloatRect v = note->ViewRect();
      EXPECT_EQ(box->geometry().topLeft(), QPoint(RoundEven(v.Left) + 1, RoundEven(v.Top) + 1));
      Key(Qt::Key_Escape);
      EXPECT_FALSE(box->isVisible());
      EXPECT_EQ(note->Text(), QStringLiteral("ok"));
    }
    // After Esc the keys are shortcuts again.
    EXPECT_FALSE(FEditor->Keys().IsTextEditorFocused());
    while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
  }
}

TEST_F(PaperEditorToolsTest, NoteBoxTypesInTheNotesOwnFontAtEveryZoom) {
  TSketraLayer* sheet = AddSheet(kMe);
  TViewTextEditor* box = FEditor->PaintBox()->Editor();
  auto pixels = [](int APoints) { return static_cast<int>(std::lround(APoints * 96.0 / 72.0)); };
  struct TCase {
    const char* Label;
    T2DControlStyte Kind;
    int ScaleIndex;
    int Points;  // as the note draws its text there
  };
  const TCase cases[] = {
      {"plain note at 100 %", CS_Text, 3, 12},        {"plain note at 200 %", CS_Text, 4, 24},
      {"plain note at 50 %", CS_Text, 1, 6},          {"coloured note at 100 %", CS_ColorText, 3, 9},
      {"coloured note at 300 %", CS_ColorText, 5, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Panel()->ChangeScale(3);
    Panel()->SetScrollPosition(0, 0);
    auto* note = static_cast<T2DTextItem*>(Panel()->Add2DControl(c.Kind, 100, 100));
    ASSERT_NE(note, nullptr);
    FEditor->ToolBar().UpdateControl();
    Panel()->ChangeScale(c.ScaleIndex);
    const TFloatRect r = note->ViewRect();
    QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                       QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
    ASSERT_TRUE(note->IsEditMode());
    EXPECT_EQ(box->font().family(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(box->font().pixelSize(), pixels(c.Points));
    Key(Qt::Key_Escape);
    ASSERT_FALSE(note->IsEditMode());
  }
  // The box follows its note's size as the view zooms while it is open.
  Panel()->ChangeScale(3);
  auto* note = static_cast<T2DTextItem*>(Panel()->Add2DControl(CS_Text, 320, 220));
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(sheet->DrawObjectList().Last(), note);
  FEditor->ToolBar().UpdateControl();
  const TFloatRect r = note->ViewRect();
  QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                     QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
  ASSERT_TRUE(note->IsEditMode());
  EXPECT_EQ(box->font().pixelSize(), pixels(12));
  Panel()->ChangeScale(4);
  EXPECT_EQ(box->font().pixelSize(), pixels(24));
  Panel()->ChangeScale(1);
  EXPECT_EQ(box->font().pixelSize(), pixels(6));
}

TEST_F(PaperEditorToolsTest, SpaceHoldsTheHandAndTheWheelZoomsOnceIn300ms) {
  AddSheet(kMe);
  FEditor->ToolBar().btnPencilPicClick(Button("btnRectangle"));
  QTest::keyPress(Window(), Qt::Key_Space);
  EXPECT_TRUE(Panel()->VKSPACEDown());
  EXPECT_EQ(Panel()->DrawStyte(), DS_Handle);
  EXPECT_TRUE(Button("BtnHand")->IsDown());
  EXPECT_FALSE(Button("btnRectangle")->IsDown());

  auto wheel = [this](int ADelta) {
    const QPointF at(100, 100);
    QWheelEvent e(at, FEditor->PaintBox()->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(FEditor->PaintBox(), &e);
  };
  struct TStep {
    quint32 Tick;
    int Delta;
    int Scale;
  };
  const TStep steps[] = {
      {1000, -120, 2},  // down: smaller
      {1200, -120, 2},  // within 300 ms of the last step
      {1300, -120, 2},  // exactly 300: not more than 300
      {1301, -120, 1}, {1450, 120, 1}, {1700, 120, 2}, {2100, 120, 3},
  };
  FEditor->Keys().TickCount = [&] { return FTick; };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Tick);
    FTick = s.Tick;
    wheel(s.Delta);
    EXPECT_EQ(Panel()->ScaleIndex(), s.Scale);
  }
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("100%"));

  // Released: the tool the hand replaced comes back, and the wheel scrolls again instead of zooming.
  QTest::keyRelease(Window(), Qt::Key_Space);
  EXPECT_FALSE(Panel()->VKSPACEDown());
  EXPECT_EQ(Panel()->DrawStyte(), DS_Rectangle);
  EXPECT_TRUE(Button("btnRectangle")->IsDown());
  EXPECT_FALSE(Button("BtnHand")->IsDown());
  FTick += 1000;
  wheel(-120);
  EXPECT_EQ(Panel()->ScaleIndex(), 3);

  // A tool chosen while space is held stays when it is let go.
  QTest::keyPress(Window(), Qt::Key_Space);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Handle);
  FEditor->ToolBar().btnPencilPicClick(Button("btnCircular"));
  QTest::keyRelease(Window(), Qt::Key_Space);
  EXPECT_EQ(Panel()->DrawStyte(), DS_Ellipse);
}

TEST_F(PaperEditorToolsTest, TheWheelZoomsWithCtrlAboutTheMouseAndScrollsSideways) {
  AddSheet(kMe);
  // Zoomed in so that the view scrolls both ways.
  Panel()->ChangeScale(5);
  const QPointF at(150, 120);
  auto send = [this, at](QPoint AAngle, QPoint APixels, Qt::KeyboardModifiers AModifiers) {
    QWheelEvent e(at, FEditor->PaintBox()->mapToGlobal(at), APixels, AAngle, Qt::NoButton, AModifiers,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(FEditor->PaintBox(), &e);
  };
  // The picture point under the mouse.
  auto underMouse = [this, at] {
    const TFloatRect picture = Panel()->PictureViewRect();
    return QPointF((at.x() - picture.Left) / Panel()->Scale(), (at.y() - picture.Top) / Panel()->Scale());
  };
  struct TCase {
    const char* Name;
    QPoint Angle, Pixels;
    Qt::KeyboardModifiers Modifiers;
    int ScrollX, ScrollY;  // how far the view scrolls
  };
  const TCase scrolls[] = {
      {"wheel down", {0, -120}, {}, Qt::NoModifier, 0, 6},
      {"wheel up", {0, 120}, {}, Qt::NoModifier, 0, -6},
      {"shift: sideways", {0, -120}, {}, Qt::ShiftModifier, 6, 0},
      {"a sideways wheel", {-120, 0}, {}, Qt::NoModifier, 6, 0},
      {"touchpad pixels", {-40, -24}, {-17, -9}, Qt::NoModifier, 17, 9},
      {"touchpad pixels with shift", {0, -24}, {0, -9}, Qt::ShiftModifier, 9, 0},
  };
  for (const TCase& c : scrolls) {
    SCOPED_TRACE(c.Name);
    Panel()->SetScrollPosition(300, 200);
    send(c.Angle, c.Pixels, c.Modifiers);
    EXPECT_EQ(Panel()->ScrollX(), 300 + c.ScrollX);
    EXPECT_EQ(Panel()->ScrollY(), 200 + c.ScrollY);
    EXPECT_EQ(Panel()->ScaleIndex(), 5);
  }

  // Ctrl: one level per notch, the picture point under the mouse stays there.
  Panel()->SetScrollPosition(300, 200);
  const QPointF before = underMouse();
  send({0, 120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 6);
  EXPECT_NEAR(underMouse().x(), before.x(), 0.5);
  EXPECT_NEAR(underMouse().y(), before.y(), 0.5);
  send({0, -120}, {}, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 5);
  EXPECT_NEAR(underMouse().x(), before.x(), 0.5);
  EXPECT_NEAR(underMouse().y(), before.y(), 0.5);
  // A touchpad's small steps add up to one level.
  for (int i = 0; i < 3; ++i) send({0, -30}, {0, -4}, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 5);
  send({0, -30}, {0, -4}, Qt::ControlModifier);
  EXPECT_EQ(Panel()->ScaleIndex(), 4);
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("200%"));
}

TEST_F(PaperEditorToolsTest, ZoomMenuOpensUpwardsAndSetsTheScale) {
  TXGMenuItem& items = FEditor->StatusBar().PpMenuSacle()->Items();
  ASSERT_EQ(items.Count(), 10);
  const char* const captions[] = {"25%",  "50%",  "75%", "100%",     "200%",
                                  "300%", "400%", "-",   "适合窗口", "适合宽度"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(items.Item(i)->Caption, QString::fromUtf8(captions[i]));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(items.Item(i)->Tag, i);
  FEditor->StatusBar().BtnSacleNum()->show();
  Click(FEditor->StatusBar().BtnSacleNum());
  EXPECT_TRUE(FEditor->StatusBar().PpMenuSacle()->IsPopup());
  // The level shown is marked, and only that one.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(items.Item(i)->Checked, i == 3) << i;
  QPoint at;
  FEditor->StatusBar().BtnSacleNumGetDropMenuPos(FEditor->StatusBar().BtnSacleNum(), at);
  // Nine rows and a separator above the bar.
  EXPECT_EQ(at, FEditor->StatusBar().PanelBottom()->mapToGlobal(QPoint(0, 0)) - QPoint(0, 9 * 22 + 4 + 4));
  FEditor->StatusBar().PpMenuSacle()->Hide();
  items.Item(5)->Click();
  EXPECT_EQ(Panel()->ScaleIndex(), 5);
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("300%"));
  Click(FEditor->StatusBar().BtnSacleNum());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(items.Item(i)->Checked, i == 5) << i;
  FEditor->StatusBar().PpMenuSacle()->Hide();

  // The fits: the largest level that shows the whole picture, or its whole width (600 x 400 here).
  auto fits = [this](int AIndex, bool AWidthOnly) {
    const double scale = TViewGeometry::ScaleTable[static_cast<size_t>(AIndex)];
    return Panel()->PictureWidth() * scale <= Panel()->ViewWidth() &&
           (AWidthOnly || Panel()->PictureHeight() * scale <= Panel()->ViewHeight());
  };
  for (const bool widthOnly : {false, true}) {
    SCOPED_TRACE(widthOnly ? "width" : "window");
    items.Item(widthOnly ? 9 : 8)->Click();
    const int level = Panel()->ScaleIndex();
    EXPECT_TRUE(level == 0 || fits(level, widthOnly));
    if (level + 1 < 7) EXPECT_FALSE(fits(level + 1, widthOnly));
  }
  // A view narrower than the picture at 100 %: the fit is a smaller level.
  FEditor->setMinimumSize(300, 300);
  FEditor->resize(500, 500);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Panel()->ViewWidth() < 600; }, 2000));
  items.Item(9)->Click();
  EXPECT_LT(Panel()->ScaleIndex(), 3);
}

TEST_F(PaperEditorToolsTest, SystemMenuItemsAndTheStyleShortcut) {
  TXGPopupMenu* menu = FEditor->ToolBar().PpMenuSystem();
  TXGMenuItem& items = menu->Items();
  const char* const captions[] = {"新建硫酸纸", "保存",     "-",    "样式设置", "麦克风设置",
                                  "-",          "标注列表", "导出", "-",        "退出"};
  ASSERT_EQ(items.Count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(items.Item(i)->Caption, QString::fromUtf8(captions[i]));
  ASSERT_EQ(items.Item(7)->Count(), 3);

  // No sheet: saving and the style window are off.
  menu->Popup(100, 100);
  menu->Hide();
  EXPECT_FALSE(items.Item(1)->Enabled);
  EXPECT_FALSE(items.Item(3)->Enabled);
  Key(Qt::Key_G);
  EXPECT_FALSE(IsPenStyteDlgShowing());

  TSketraLayer* sheet = AddSheet(kMe);
  sheet->SetModified(true);
  FEditor->ToolBar().UpdateControl();
  menu->Popup(100, 100);
  menu->Hide();
  EXPECT_TRUE(items.Item(1)->Enabled);
  EXPECT_TRUE(items.Item(3)->Enabled);
  Key(Qt::Key_G);
  ASSERT_TRUE(IsPenStyteDlgShowing());
  EXPECT_EQ(PenStyteDlg()->PaperLayer(), sheet);
  EXPECT_TRUE(Panel()->ToolPopupOpen());
  ClosePenStyteDlg();
  EXPECT_FALSE(Panel()->ToolPopupOpen());

  // G asks the item's rule as things are now, not as they were when the menu last opened.
  sheet->SetVisible(false);
  FEditor->ToolBar().UpdateControl();
  Key(Qt::Key_G);
  EXPECT_FALSE(IsPenStyteDlgShowing()) << "a hidden sheet has no style window";
  sheet->SetVisible(true);

  // Another user's sheet: the menu item is on (the sheet shows) but the window does not open.
  Panel()->SetCurPaperLayer(AddSheet(kOther));
  items.Item(3)->Click();
  EXPECT_FALSE(IsPenStyteDlgShowing());
}

TEST_F(PaperEditorToolsTest, MicrophoneDialogKeepsTheDeviceOfThePanel) {
  Panel()->SetWaveInDeviceID(0);
  QString shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      shown = dialog->windowTitle();
      dialog->close();
    }
  });
  closer.start(30);
  FEditor->ToolBar().PpMenuSystem()->Items().Item(4)->Click();
  closer.stop();
  EXPECT_FALSE(shown.isEmpty()) << "the dialog opened modally";
  // No capture device here: the number given comes back.
  EXPECT_EQ(Panel()->WaveInDeviceID(), 0);
}

TEST_F(PaperEditorToolsTest, NewSheetBeforeTheProjectLoadedIsRefused) {
  FEditor.reset();
  FEditor = std::make_unique<TOstrelPaperEditor>(nullptr);
  FEditor->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->InitFormFinish(); }, 5000));
  ASSERT_FALSE(FEditor->IsAllowWork());
  const QStringList shown = AnswerBoxes([this] { Key(Qt::Key_N, Qt::ControlModifier); });
  EXPECT_EQ(shown, QStringList{QStringLiteral("当前项目没有加载成功，无法新建硫酸纸")});
  EXPECT_EQ(Panel()->PaperLayerList().Count(), 0);
  // The caption button is off until then; the menu item asks the same.
  EXPECT_FALSE(Button("BtnPaper")->isEnabled());
  const QStringList again =
      AnswerBoxes([this] { FEditor->ToolBar().PpMenuSystem()->Items().Item(0)->Click(); });
  EXPECT_EQ(again, shown);
}

TEST_F(PaperEditorToolsTest, ShareToGroupAsksToSaveFirst) {
  TSketraLayer* sheet = AddSheet(kMe);
  sheet->SetModified(true);
  FEditor->ToolBar().UpdateControl();
  QWidget* share = FEditor->Component(QStringLiteral("BtnCopyToCloud"));
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->toolTip(), QStringLiteral("@到云组"));
  EXPECT_LT(share->x() + share->width(), 0) << "out of sight in this layout";
  const QStringList shown = AnswerBoxes([this] { FEditor->SaveFlow().BtnCopyToCloudClick(); }, DR_No);
  EXPECT_EQ(shown, QStringList{QStringLiteral("您有硫酸纸未保存，是否先保存？")});
}

// One picture of the window per tool, its button pressed; SKETRA_SCREENSHOT_DIR keeps them.
TEST_F(PaperEditorToolsTest, EveryToolShowsItsButtonPressed) {
  AddSheet(kMe);
  FEditor->resize(1024, 768);
  const auto& tools = kToolButtons;
  QImage sheetOfShots(72 * static_cast<int>(std::size(tools)), 440, QImage::Format_ARGB32);
  sheetOfShots.fill(Qt::white);
  QPainter paint(&sheetOfShots);
  int column = 0;
  for (const char* name : tools) {
    SCOPED_TRACE(name);
    Click(Button(name));
    QTest::qWait(10);
    const QImage bar = FEditor->ToolBar().PlToolBar()->grab().toImage();
    TXGToolButton* b = Button(name);
    // The pressed button draws its frame: its top-left corner row differs from the bar's colour.
    const QRect r = b->geometry();
    int framed = 0;
    for (int x = r.left() + 3; x < r.right() - 3; ++x)
      framed += bar.pixelColor(x, r.top()) != TEditorToolBar::ToolBarColor();
    EXPECT_GT(framed, 10);
    for (const char* other : tools) {
      if (other == name) continue;
      const QRect o = Button(other)->geometry();
      EXPECT_EQ(bar.pixelColor(o.center().x(), o.top()), TEditorToolBar::ToolBarColor()) << other;
    }
    paint.drawImage(QPoint(72 * column++, 0), bar.scaled(72, 440, Qt::IgnoreAspectRatio));
  }
  paint.end();
  const QByteArray dir = qgetenv("SKETRA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    sheetOfShots.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("tools-pressed.png")));
    FEditor->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor-voice.png")));
  }
}

}  // namespace

// Five edits of five kinds through the window, the tools and the mouse; five Ctrl+Z take them back in
// turn to the sheet as it was, five Ctrl+Y bring them all back.
TEST_F(PaperEditorToolsTest, CtrlZTakesBackEachKindOfEditInTurnAndCtrlYBringsThemBack) {
  TSketraLayer* sheet = AddSheet(kMe);
  T2DDrawObjectItem* rect = DrawRectangle();
  ASSERT_NE(rect, nullptr);
  auto* note = dynamic_cast<T2DTextItem*>(Panel()->Add2DControl(CS_ColorText, 300, 250));
  ASSERT_NE(note, nullptr);
  Panel()->ClearSelection();
  struct TState {
    QStringList Items;
    std::vector<TFloatRect> Locations;
    std::vector<QImage> Ink;
    bool operator==(const TState&) const = default;
  };
  const auto state = [&] {
    TState s;
    for (T2DDrawObjectItem* item : sheet->DrawObjectList()) {
      s.Items << item->GetJsonString();
      s.Locations.push_back(item->Location());
    }
    for (int i = 0; i < sheet->LineLayerCount(); ++i) {
      const TInkLayer* tile = sheet->LineLayer(i);
      s.Ink.push_back(tile != nullptr && tile->AnyInk() ? tile->ToImage() : QImage());
    }
    while (!s.Ink.empty() && s.Ink.back().isNull()) s.Ink.pop_back();
    return s;
  };
  const auto drag = [&](std::initializer_list<QPoint> APath) {
    auto it = APath.begin();
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, it->x(), it->y());
    QPoint last = *it;
    for (++it; it != APath.end(); ++it) {
      FTick += 10;
      Panel()->MouseMove(ssLeft, it->x(), it->y());
      last = *it;
    }
    Panel()->MouseUp(TMouseButton::mbLeft, 0, last.x(), last.y());
  };
  std::vector<TState> states{state()};

  FEditor->ToolBar().btnPencilPicClick(Button("btnPencil"));
  ASSERT_EQ(Panel()->DrawStyte(), DS_Pen);
  drag({{40, 200}, {90, 210}, {140, 200}, {190, 215}, {240, 200}});
  states.push_back(state());
  // The rectangle (60, 50)-(150, 110) taken by its left edge.
  Click(Button("btnMove"));
  drag({{60, 80}, {70, 90}, {80, 100}});
  states.push_back(state());
  ASSERT_EQ(Panel()->CurDrawObject(), rect);
  Click(Swatch("XGColorButton4"));
  states.push_back(state());
  Click(Button("btnEraser"));
  drag({{85, 207}, {95, 208}, {110, 205}});
  states.push_back(state());
  // A double click opens the note's box; what is typed until the box closes is one step.
  Click(Button("btnMove"));
  const QPoint inside = Panel()
                            ->Layers()
                            .BitmapToView(QPointF(note->Location().Left + 20, note->Location().Top + 15))
                            .toPoint();
  QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, Qt::NoModifier, inside);
  ASSERT_EQ(FEditor->PaintBox()->Editor()->OwnerItem(), note);
  QTest::keyClicks(FEditor->PaintBox()->Editor(), QStringLiteral("abc"));
  QTest::keyClicks(FEditor->PaintBox()->Editor(), QStringLiteral("def"));
  Panel()->ClearSelection();
  states.push_back(state());
  for (size_t i = 1; i < states.size(); ++i) EXPECT_FALSE(states[i] == states[i - 1]) << "edit " << i;

  for (size_t i = states.size() - 1; i-- > 0;) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Button("btnUndo")->isEnabled());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(state() == states[i]);
    EXPECT_TRUE(sheet->Modified());
  }
  for (size_t i = 1; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Button("btnBack")->isEnabled());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(state() == states[i]);
  }
  EXPECT_FALSE(Button("btnBack")->isEnabled());
}

namespace {

// Several items at once through the window's keys and buttons: each action on the group is one step
// that Ctrl+Z takes back exactly and Ctrl+Y gives again.
TEST_F(PaperEditorToolsTest, AGroupActsAsOneStepForEachKeyAndButton) {
  TSketraLayer* theirs = AddSheet(kMe + 1, 31);
  T2DDrawObjectItem* theirItem = theirs->CreateDrawObject(DS_Rectangle);
  theirItem->SetLocation(TFloatRect{60, 50, 150, 110});
  TSketraLayer* sheet = AddSheet(kMe);
  DrawRectangle(60, 50);
  DrawRectangle(200, 50);
  DrawRectangle(60, 200);
  ASSERT_EQ(sheet->DrawObjectList().Count(), 3);
  // What the sheet's archive keeps of its items, in their order.
  auto snapshot = [&] {
    QStringList items;
    for (int i = 0; i < sheet->DrawObjectList().Count(); ++i) {
      const T2DDrawObjectItem* item = sheet->DrawObjectList()[i];
      const TFloatRect r = item->Location();
      items << QStringLiteral("%1 %2 %3,%4,%5,%6")
                   .arg(static_cast<int>(item->DrawStyte))
                   .arg(item->GetJsonString())
                   .arg(r.Left)
                   .arg(r.Top)
                   .arg(r.Right)
                   .arg(r.Bottom);
    }
    return items;
  };
  auto selectAll = [&] {
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Panel()->Selection().Items().size(), 3u);
    for (T2DDrawObjectItem* item : Panel()->Selection().Items())
      EXPECT_EQ(T2DDrawPanel::SheetOf(item), sheet);
  };
  struct TCase {
    const char* Label;
    std::function<void()> Act;
  };
  const TCase cases[] = {
      {"drag",
       [&] {
         // By the first rectangle's left edge.
         Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, 61, 80);
         for (int step = 1; step <= 4; ++step) {
           FTick += 10;
           Panel()->MouseMove(ssLeft, 61 + 10 * step, 80 + 5 * step);
         }
         Panel()->MouseUp(TMouseButton::mbLeft, 0, 101, 100);
       }},
      {"arrow", [&] { Key(Qt::Key_Right); }},
      {"colour", [&] { Click(Swatch("XGColorButton4")); }},
      {"width", [&] { Click(Button("BtnThickness3")); }},
      {"delete", [&] { Key(Qt::Key_Delete); }},
      {"copy and paste",
       [&] {
         Key(Qt::Key_C, Qt::ControlModifier);
         Key(Qt::Key_V, Qt::ControlModifier);
       }},
  };
  for (const TCase& c : cases) {
    selectAll();
    const QStringList before = snapshot();
    c.Act();
    FEditor->ToolBar().UpdateControl();
    const QStringList after = snapshot();
    EXPECT_NE(after, before) << c.Label;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), before) << c.Label << ": one Ctrl+Z gives the sheet back";
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), after) << c.Label << ": Ctrl+Y does it again";
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(snapshot(), before) << c.Label;
  }
  // The paste brought three items, placed together and selected together.
  selectAll();
  Key(Qt::Key_C, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(sheet->DrawObjectList().Count(), 6);
  const auto pasted = Panel()->Selection().Items();
  ASSERT_EQ(pasted.size(), 3u);
  const TFloatRect first = sheet->DrawObjectList()[0]->Location(),
                   copy = sheet->DrawObjectList()[3]->Location();
  const TFloatRect second = sheet->DrawObjectList()[1]->Location(),
                   copy2 = sheet->DrawObjectList()[4]->Location();
  EXPECT_EQ(copy.Left - first.Left, copy2.Left - second.Left) << "the group keeps its shape";
  EXPECT_EQ(copy.Top - first.Top, copy2.Top - second.Top);
  EXPECT_NE(copy.Left, first.Left);

  // The other user's sheet: Ctrl+A selects nothing and no key changes it.
  Panel()->SetCurPaperLayer(theirs);
  const QString theirs0 = theirItem->GetJsonString();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(Panel()->Selection().IsEmpty());
  Key(Qt::Key_Delete);
  Key(Qt::Key_Right);
  EXPECT_EQ(theirItem->GetJsonString(), theirs0);
  EXPECT_EQ(theirs->DrawObjectList().Count(), 1);
  EXPECT_EQ(theirs->CommandCount(), 0);
}

}  // namespace
