// Only a sheet's creator changes it, whichever way in: the main window, offscreen, driven by its
// mouse, keys, buttons and drops as a user would, with sheets of two users.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/CloudClasses.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DStraightItem.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmSetPenStyte.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/raster/TBitmap32.h"
#include "records/TSketraConfigItem.h"
#include "sheets/SheetItemSkin.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/OfflineEditor.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGToolButton.h"

namespace {

constexpr qint32 kMe = 7;
constexpr qint32 kOther = 8;

// Where the item lies: A is the item's sheet, B the other one.
enum class TSetup {
  Own,             // A is the user's and current (B, the user's too, lies under it)
  TheirsCurrent,   // A is another user's and current, read-only (B, the user's, under it)
  TheirsUnderOwn,  // A is another user's, under B, the user's own current sheet
  OwnNotCurrent,   // A is the user's, under B, the user's current sheet
};

const char* SetupName(TSetup ASetup) {
  switch (ASetup) {
    case TSetup::Own:
      return "creator, item on the current sheet";
    case TSetup::TheirsCurrent:
      return "another user's current sheet";
    case TSetup::TheirsUnderOwn:
      return "another user's sheet under the user's own current one";
    case TSetup::OwnNotCurrent:
      return "the user's own sheet, not current";
  }
  return "";
}

// What a way in may have changed: the items of both sheets and the framed item's state.
struct TItemState {
  TFloatRect Rect, Line;
  qint32 Angle = 0;
  QString PenColor;
  qint32 Thickness = 0;
  int ItemsA = 0, ItemsB = 0;
  bool RectLive = false;
  bool operator==(const TItemState&) const = default;
};

class PaperEditorRightsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FEditor = OpenOfflineEditor(FData, FEnv, kMe);
    ASSERT_NE(FEditor, nullptr);
    Panel()->TickCount = [this] { return FTick; };
    // The whole 600 x 400 picture in view: the hand has nothing to scroll.
    FEditor->resize(1100, 800);
    QImage image(600, 400, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    const QString file = TSketraCloud::BaseFileName(info->ProjectID(), info->FileType());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
    FEditor->ProjectLoad().DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 10000));
    ASSERT_TRUE(Panel()->Inited());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->ViewWidth() > 600 && Panel()->ViewHeight() > 400; }));
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(0xFF336699u);
    FPictureFile = FData.filePath(QStringLiteral("dropped.png"));
    ASSERT_TRUE(picture.save(FPictureFile, "PNG"));
    Panel()->OnChoosePicture = [this] { return FPictureFile; };
  }

  void TearDown() override {
    ClosePenStyteDlg();
    FEditor.reset();
    LineTileSize = 128;
  }

  T2DDrawPanel* Panel() const { return FEditor->DrawPanel(); }
  TXGToolButton* Button(const char* AName) const {
    return static_cast<TXGToolButton*>(FEditor->Component(QString::fromLatin1(AName)));
  }
  void Click(QWidget* AButton) { QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(5, 5)); }
  void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QTest::keyClick(FEditor->windowHandle(), AKey, AModifiers);
  }

  // Two sheets as the setup has them, a rectangle and a line on A, nothing modified, the move tool.
  void Build(TSetup ASetup, qint32 AAngle = 0) {
    while (Panel()->PaperLayerList().Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
    const bool aOnTop = ASetup == TSetup::Own || ASetup == TSetup::TheirsCurrent;
    const qint32 aCreator =
        ASetup == TSetup::TheirsCurrent || ASetup == TSetup::TheirsUnderOwn ? kOther : kMe;
    auto add = [this](qint32 ACreator, qint32 AID) {
      TSketraLayer* sheet = Panel()->Create2DLayer(kDefaultPaperColor);
      sheet->Config()->SetPaperID(AID);
      sheet->Config()->SetCreatorOstrelID(ACreator);
      return sheet;
    };
    if (aOnTop) {
      FB = add(kMe, 12);
      FA = add(aCreator, 11);
    } else {
      FA = add(aCreator, 11);
      FB = add(kMe, 12);
    }
    FRect = static_cast<T2DAffineItem*>(FA->CreateDrawObject(DS_Rectangle));
    FRect->SetLocation({100, 60, 200, 100});
    FRect->SetAngle(AAngle);
    FLine = static_cast<T2DStraightItem*>(FA->CreateDrawObject(DS_Straight));
    FLine->SetLocation({300, 200, 360, 260});
    FA->SetModified(false);
    FB->SetModified(false);
    FEditor->ToolBar().UpdateControl();
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(Panel()->CurPaperLayer(), aOnTop ? FA : FB);
  }

  // The tool for the next gesture; on a read-only sheet the window holds the hand, so it is forced:
  // the rule must not rest on the buttons being off.
  void UseTool(T2DDrawStyte AStyte) {
    Panel()->SetDrawStyte(AStyte);
    ASSERT_EQ(Panel()->DrawStyte(), AStyte);
  }

  TItemState State() const {
    TItemState s;
    s.Rect = FRect->Location();
    s.Line = FLine->Location();
    s.Angle = FRect->Angle();
    s.PenColor = FRect->PenColor();
    s.Thickness = FRect->Thickness();
    s.ItemsA = FA->DrawObjectList().Count() + FA->CacheObjectList().Count();
    s.ItemsB = FB->DrawObjectList().Count() + FB->CacheObjectList().Count();
    s.RectLive = FA->DrawObjectList().IndexOf(FRect) >= 0;
    return s;
  }

  // A picture point as the view shows it, through the rectangle's turn when asked.
  QPoint At(double X, double Y, const T2DAffineItem* ATurned = nullptr) const {
    QPointF p = Panel()->Layers().BitmapToView(QPointF(X, Y));
    if (ATurned != nullptr) p = ATurned->Transformation().Transform(p);
    return QPoint(RoundEven(p.x()), RoundEven(p.y()));
  }

  // A press, moves and a release through the panel's entry points, as the view delivers them.
  void Drag(std::initializer_list<QPoint> APath, TShiftState AShift = 0,
            TMouseButton AButton = TMouseButton::mbLeft) {
    const TShiftState held = AButton == TMouseButton::mbLeft ? ssLeft : ssRight;
    auto it = APath.begin();
    Panel()->MouseDown(AButton, AShift | held, it->x(), it->y());
    QPoint last = *it;
    for (++it; it != APath.end(); ++it) {
      FTick += 10;
      Panel()->MouseMove(AShift | held, it->x(), it->y());
      last = *it;
    }
    Panel()->MouseUp(AButton, AShift, last.x(), last.y());
  }
  // A click on the rectangle's left side (its outline takes the mouse, its inside does not).
  void ClickRect() {
    const QPoint p = At(104, 80, FRect);
    Drag({p});
  }

  void DropOnView(const QString& AFile) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(AFile)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FEditor->PaintBox(), &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FEditor->PaintBox(), &drop);
  }

  // Runs AAction, closing the message boxes it opens; returns their texts.
  QStringList AnswerBoxes(const std::function<void()>& AAction) {
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget())) {
        shown << box->LbInfo()->text();
        box->BtnOkClick();
      }
    });
    closer.start(30);
    AAction();
    return shown;
  }

  TBitmap32 Shot() {
    TBitmap32 shot;
    Panel()->PaintView(shot);
    return shot;
  }

  QTemporaryDir FData;
  TOfflineEditorEnv FEnv;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  QString FPictureFile;
  quint32 FTick = 100000;
  TSketraLayer* FA = nullptr;
  TSketraLayer* FB = nullptr;
  T2DAffineItem* FRect = nullptr;
  T2DStraightItem* FLine = nullptr;
  QStringList FShown;
};

bool SamePixels(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
  return true;
}

TEST_F(PaperEditorRightsTest, EveryWayInReachesAnItemOnlyOnItsCreatorsCurrentSheet) {
  struct TWay {
    const char* Label;
    // Reaches an item of A (else it places something on the current sheet, so it is asked only with
    // A current).
    bool OnItem;
    // What it does for the creator: changes the item or A's items (else it changes nothing).
    bool Changes;
    qint32 Angle;
    std::function<void()> Run;
    // With nothing selected it sets the current sheet's own pen: the user's own sheet B may then be
    // marked, A never.
    bool PenOfCurrent = false;
  };
  const TWay ways[] = {
      {"click frames", true, false, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
       }},
      {"drag moves", true, true, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(104, 80), At(114, 85), At(124, 90)});
       }},
      {"corner sizes", true, true, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(199, 99), At(210, 105), At(229, 119)});
       }},
      {"a line's end sizes", true, true, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(360, 260), At(365, 265), At(380, 300)});
       }},
      {"rotation", true, true, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(200, 58), At(205, 50), At(210, 20)});
       }},
      {"rotation with Shift", true, true, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(200, 58), At(205, 50), At(210, 20)}, ssShift);
       }},
      {"arrow nudges", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Key(Qt::Key_Right);
         Key(Qt::Key_Down);
       }},
      {"Shift+arrows", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Key(Qt::Key_Right, Qt::ShiftModifier);
         Key(Qt::Key_Down, Qt::ShiftModifier);
       }},
      {"colour button", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Click(FEditor->Component(QStringLiteral("ColorBtn")));
       },
       true},
      {"width button", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Click(Button("BtnThickness3"));
       }},
      {"delete key", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Key(Qt::Key_Delete);
       }},
      {"copy then paste", true, true, 0,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         Key(Qt::Key_C, Qt::ControlModifier);
         Key(Qt::Key_V, Qt::ControlModifier);
       }},
      {"item menu", true, true, 30,
       [this] {
         UseTool(DS_Move);
         ClickRect();
         const QPoint p = At(104, 80, FRect);
         Drag({p}, 0, TMouseButton::mbRight);
         TXGPopupMenu* menu = FEditor->PaintBox()->ItemMenu();
         if (!menu->IsPopup()) return;
         menu->Hide();
         ASSERT_EQ(menu->Items().Item(1)->Caption, QStringLiteral("默认角度"));
         menu->Items().Item(1)->Click();
       }},
      {"right-click", true, false, 0,
       [this] {
         UseTool(DS_Move);
         Drag({At(104, 80)}, 0, TMouseButton::mbRight);
         FEditor->PaintBox()->ItemMenu()->Hide();
       }},
      {"file drop", false, true, 0, [this] { DropOnView(FPictureFile); }},
      {"picture dialog", false, true, 0,
       [this] { FEditor->ToolBar().btnPictureClick(Button("btnPicture")); }},
      {"paste onto the sheet", false, true, 0,
       [this] {
         // An item copied earlier (from a sheet of the user's own) lies on the clipboard.
         std::unique_ptr<T2DDrawObjectItem> copied = CreateDrawObjectItem(DS_Ellipse, nullptr);
         copied->DrawStyte = DS_Ellipse;
         copied->SetLocation({20, 300, 80, 340});
         copied->CopyToClipBoard();
         Key(Qt::Key_V, Qt::ControlModifier);
       }},
      {"voice note", false, true, 0,
       [this] {
         UseTool(DS_Audio);
         const QPoint p = At(450, 300);
         FShown = AnswerBoxes([&] { Drag({p}); });
       }},
  };
  const TSetup setups[] = {TSetup::Own, TSetup::TheirsCurrent, TSetup::TheirsUnderOwn, TSetup::OwnNotCurrent};
  for (const TWay& way : ways) {
    for (const TSetup setup : setups) {
      if (!way.OnItem && setup != TSetup::Own && setup != TSetup::TheirsCurrent) continue;
      SCOPED_TRACE(std::string(way.Label) + ", " + SetupName(setup));
      Build(setup, way.Angle);
      const TItemState before = State();
      const TBitmap32 shotBefore = Shot();
      FShown.clear();
      way.Run();
      FEditor->ToolBar().UpdateControl();
      const TItemState after = State();
      EXPECT_FALSE(FA->Modified() && setup != TSetup::Own) << "only the creator's sheet is marked";
      if (setup == TSetup::Own) {
        // The voice note needs a recording device; without one the user is told so.
        const bool noDevice = std::string(way.Label) == "voice note" &&
                              FShown == QStringList{QStringLiteral("未检测到音频输入设备，请检查设置！")};
        if (noDevice) {
          EXPECT_EQ(after, before);
        } else {
          EXPECT_EQ(!(after == before), way.Changes) << "the creator's way in works";
          EXPECT_EQ(FA->Modified(), way.Changes) << "the item's own sheet is marked when it changed";
        }
        if (std::string(way.Label) == "click frames") {
          EXPECT_EQ(Panel()->RBLayer()->ChildLayer(), FRect);
          EXPECT_TRUE(Panel()->RBLayer()->Visible());
        }
        EXPECT_EQ(Button("btnSave")->isEnabled(), FA->Modified());
        EXPECT_FALSE(FB->Modified()) << "no other sheet is marked";
      } else {
        EXPECT_EQ(after, before) << "nothing changes";
        EXPECT_TRUE(FShown.isEmpty()) << FShown.join('\n').toStdString();
        EXPECT_FALSE(FB->Modified() && !way.PenOfCurrent) << "nothing is marked modified";
        EXPECT_FALSE(Panel()->RBLayer()->Visible()) << "nothing is framed";
        EXPECT_TRUE(SamePixels(Shot(), shotBefore)) << "no pixel of the view moves";
      }
      FEditor->PaintBox()->ItemMenu()->Hide();
      ClosePenStyteDlg();
      Panel()->SetToolPopupOpen(false);
    }
  }
}

// A press and release that leaves an item where it was is no change; collapsing or restoring a note
// is (the archive keeps it), and Save says so.
TEST_F(PaperEditorRightsTest, ModifiedMeansChanged) {
  Build(TSetup::Own);
  // A note as loaded with its sheet.
  auto* note = static_cast<T2DColorTextItem*>(FA->CreateDrawObject(DS_ColorText));
  note->SetLocation({250, 150, 430, 230});
  note->SetWidth(180);
  note->SetHeight(80);
  sketra::sheets::DressTextItem(*note);
  note->UpdateState();
  ASSERT_FALSE(note->MinPicture().Empty()) << "the note shows its collapse button";
  struct TStep {
    const char* Label;
    std::function<void()> Run;
    bool Modifies;
  };
  auto collapseButton = [&] {
    const TFloatRect r = note->ViewRect();
    return QPoint(RoundEven(r.Left - note->MinPicture().Width() / 2.0), RoundEven(r.Top));
  };
  const TStep steps[] = {
      {"a click on a shape", [&] { ClickRect(); }, false},
      {"a press and release on a note", [&] { Drag({At(252, 152)}); }, false},
      {"a press that wanders and comes back",
       [&] {
         Drag({At(104, 80), At(110, 82), At(104, 80)});
       },
       true},
      {"collapsing the note", [&] { Drag({collapseButton()}); }, true},
      {"restoring it", [&] { Drag({At(note->Location().Left + 2, note->Location().Top + 2)}); }, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Label);
    FA->SetModified(false);
    FEditor->ToolBar().UpdateControl();
    ASSERT_FALSE(Button("btnSave")->isEnabled());
    UseTool(DS_Move);
    step.Run();
    EXPECT_EQ(FA->Modified(), step.Modifies);
    EXPECT_EQ(Button("btnSave")->isEnabled(), step.Modifies) << "Save follows the sheet";
    EXPECT_EQ(FEditor->SaveFlow().AnySheetModified(), step.Modifies) << "as does the close question";
    if (std::string(step.Label) == "collapsing the note") EXPECT_TRUE(note->IsMinMode());
    if (std::string(step.Label) == "restoring it") EXPECT_FALSE(note->IsMinMode());
  }
}

}  // namespace
