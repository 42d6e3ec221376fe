#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "SheetTestSupport.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TSheetItemMenu.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "canvas/view/TViewTextEditor.h"
#include "drawing/NoteTextLimit.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextItem.h"
#include "sheets/TSketraLayer.h"
#include "uikit/THintControl.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"

namespace {

constexpr QRgb kPictureColor = 0xFF60A0E0u;  // light blue base picture

// A view widget over a panel with a 400 x 300 light blue picture and one sheet of the signed-in user
// (a translucent red wash), the view exactly the picture's size.
class PaintBoxViewTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel = std::make_unique<T2DDrawPanel>();
    FPanel->SetCloud(&FCloud);
    FPanel->SetProjectID(42);
    FPanel->SetViewSize(400, 300);
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(kPictureColor);
    const QString file = FTemp.filePath(QStringLiteral("base.png"));
    ASSERT_TRUE(picture.save(file, "PNG"));
    ASSERT_TRUE(FPanel->LoadPicture(file));
    FPanel->TickCount = [this] { return FTick; };
    FSheet = NewSheet(11);
    FPanel->SetInited();
    FView = std::make_unique<TPaintBox32Ex>();
    FView->resize(400, 300);
    FView->SetDrawPanel(FPanel.get());
    FView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
  }

  void TearDown() override {
    FView.reset();
    SheetFixture::TearDown();
  }

  void Move(const QPoint& APos, Qt::MouseButtons AButtons) {
    QMouseEvent e(QEvent::MouseMove, APos, FView->mapToGlobal(APos), Qt::NoButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &e);
  }

  // A left-button drag through the points, 10 ms apart.
  void Drag(std::initializer_list<QPoint> APath) {
    auto it = APath.begin();
    QTest::mousePress(FView.get(), Qt::LeftButton, Qt::NoModifier, *it);
    QPoint last = *it;
    for (++it; it != APath.end(); ++it) {
      FTick += 10;
      Move(*it, Qt::LeftButton);
      last = *it;
    }
    QTest::mouseRelease(FView.get(), Qt::LeftButton, Qt::NoModifier, last);
  }

  QImage Grab(const QString& ASuffix = QString()) {
    QImage image = FView->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Set SKETRA_VIEW_SHOT to a folder to look at what the view shows.
    const QString dir = qEnvironmentVariable("SKETRA_VIEW_SHOT");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      image.save(dir + QLatin1Char('/') +
                     QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     ASuffix + QStringLiteral(".png"),
                 "PNG");
    }
    return image;
  }

  static bool Near(QRgb a, QRgb b, int tol = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
  }

  TSketraLayer* FSheet = nullptr;
  std::unique_ptr<TPaintBox32Ex> FView;
  quint32 FTick = 1000;
};

TEST_F(PaintBoxViewTest, ShowsThePictureUnderTheSheetsWash) {
  const QImage shot = Grab();
  ASSERT_EQ(shot.size(), QSize(400, 300));
  const QRgb washed = shot.pixel(200, 150);
  // The red wash over the blue picture: more red, less blue than the picture alone, never white.
  EXPECT_GT(qRed(washed), qRed(kPictureColor) + 20);
  EXPECT_LT(qBlue(washed), qBlue(kPictureColor) - 20);
  EXPECT_TRUE(Near(shot.pixel(20, 20), washed, 2));
  FSheet->SetVisible(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Near(Grab().pixel(200, 150), kPictureColor, 3)) << "a hidden sheet shows the bare picture";
}

TEST_F(PaintBoxViewTest, PenDragPutsInkOnTheSheetAndOnScreen) {
  FPanel->SetDrawStyte(DS_Pen);
  const QRgb before = Grab().pixel(120, 80);
  Drag({{40, 80}, {80, 80}, {120, 80}, {160, 80}, {200, 80}});
  EXPECT_EQ(FPanel->DrawStyte(), DS_Pen);
  EXPECT_TRUE(FSheet->Modified());
  EXPECT_FALSE(FPanel->IsDrawLineMode());
  const QImage shot = Grab();
  EXPECT_FALSE(Near(shot.pixel(120, 80), before, 30)) << "ink along the stroke";
  EXPECT_TRUE(Near(shot.pixel(120, 140), before, 2)) << "no ink away from it";
}

TEST_F(PaintBoxViewTest, RectangleDragMakesAFramedRectangle) {
  FPanel->SetDrawStyte(DS_Rectangle);
  const QImage before = Grab();
  Drag({{60, 60}, {100, 90}, {160, 130}, {220, 180}});
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  T2DDrawObjectItem* item = FSheet->DrawObjectList()[0];
  EXPECT_EQ(item->DrawStyte, DS_Rectangle);
  EXPECT_EQ(FPanel->DrawStyte(), DS_Move);
  ASSERT_TRUE(FPanel->RBLayer()->Visible());
  EXPECT_EQ(FPanel->RBLayer()->ChildLayer(), item);
  const QImage shot = Grab();
  // Something is drawn along the left edge of the rectangle (its line and the frame), nothing far inside.
  int changed = 0;
  for (int x = 56; x <= 64; ++x)
    if (!Near(shot.pixel(x, 120), before.pixel(x, 120), 20)) ++changed;
  EXPECT_GT(changed, 0);
  EXPECT_TRUE(Near(shot.pixel(140, 120), before.pixel(140, 120), 2));

  // Arrow keys nudge the framed item one picture pixel; Shift sizes it.
  FView->setFocus();
  const TFloatRect r0 = FPanel->RBLayer()->Location();
  QTest::keyClick(FView.get(), Qt::Key_Right);
  QTest::keyClick(FView.get(), Qt::Key_Down);
  TFloatRect r1 = FPanel->RBLayer()->Location();
  EXPECT_FLOAT_EQ(r1.Left, r0.Left + 1);
  EXPECT_FLOAT_EQ(r1.Top, r0.Top + 1);
  QTest::keyClick(FView.get(), Qt::Key_Right, Qt::ShiftModifier);
  const TFloatRect r2 = FPanel->RBLayer()->Location();
  EXPECT_FLOAT_EQ(r2.Left, r1.Left);
  EXPECT_FLOAT_EQ(r2.Right, r1.Right + 1);
}

TEST_F(PaintBoxViewTest, ShowsPictureWashInkFrameAndProjectTextTogether) {
  FPanel->SetProjectString(QStringLiteral("项目 42"));
  FPanel->SetDrawStyte(DS_Pen);
  Drag({{40, 240}, {120, 240}, {200, 240}, {280, 240}});
  FPanel->SetDrawStyte(DS_Rectangle);
  Drag({{100, 60}, {200, 120}, {300, 180}});
  const QImage shot = Grab();
  FSheet->SetVisible(false);
  QCoreApplication::processEvents();
  const QImage bare = Grab(QStringLiteral("-hidden"));
  // The bare picture where the sheet is hidden; the wash over it where it shows.
  EXPECT_TRUE(Near(bare.pixel(20, 20), kPictureColor, 3));
  EXPECT_GT(qRed(shot.pixel(20, 20)), qRed(kPictureColor) + 20);
  // Ink: the stroke in the sheet's pen colour, strongly different from the washed picture.
  EXPECT_FALSE(Near(shot.pixel(160, 240), shot.pixel(160, 200), 40));
  EXPECT_TRUE(Near(bare.pixel(160, 240), kPictureColor, 3)) << "the ink belongs to the sheet";
  // The frame around the new rectangle, drawn just outside it.
  int frame = 0;
  for (int x = 150; x < 250; ++x)
    for (int y = 54; y <= 66; ++y)
      if (!Near(shot.pixel(x, y), shot.pixel(x, 30), 30)) ++frame;
  EXPECT_GT(frame, 100) << "the dashed frame and the rectangle's top edge";
  // The project text at the bottom-right corner, black over the picture.
  int dark = 0;
  for (int y = 270; y < 298; ++y)
    for (int x = 300; x < 398; ++x)
      if (qGray(shot.pixel(x, y)) < 60) ++dark;
  EXPECT_GT(dark, 10);
}

TEST_F(PaintBoxViewTest, HintFollowsThePanel) {
  FPanel->ShowHint(QStringLiteral("拖动可移动"));
  EXPECT_TRUE(FView->HintControl()->IsVisible());
  EXPECT_EQ(FView->HintControl()->Text(), QStringLiteral("拖动可移动"));
  FPanel->HideHint();
  EXPECT_FALSE(FView->HintControl()->IsVisible());
}

TEST_F(PaintBoxViewTest, CancelledPictureDialogPlacesNothing) {
  bool sawDialog = false;
  QTimer::singleShot(0, [&sawDialog] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      sawDialog = true;
      dialog->close();
    }
  });
  EXPECT_EQ(FPanel->Add2DControl(CS_Picture, 0, 0), nullptr);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
}

TEST_F(PaintBoxViewTest, ItemMenuRunsTheChosenEntry) {
  FPanel->SetDrawStyte(DS_Rectangle);
  Drag({{60, 60}, {140, 120}, {220, 180}});
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  T2DDrawObjectItem* item = FSheet->DrawObjectList()[0];
  TSheetItemMenu* menu = FPanel->ItemMenu(FSheet, TItemMenuKind::Base);
  menu->SetItemTags(item);
  menu->PopupAtViewPoint(100, 100);
  ASSERT_TRUE(FView->ItemMenu()->IsPopup());
  TXGMenuItem& entries = FView->ItemMenu()->Items();
  ASSERT_EQ(entries.Count(), menu->Count());
  EXPECT_EQ(entries.Item(0)->Caption, QStringLiteral("删除"));
  // Opened at the view point, on the screen.
  EXPECT_EQ(FView->ItemMenu()->RootWindow()->pos(), FView->mapToGlobal(QPoint(100, 100)));
  FView->ItemMenu()->Hide();
  entries.Item(0)->Click();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
}

TEST_F(PaintBoxViewTest, RightClickOnAnItemOpensItsMenu) {
  FPanel->SetDrawStyte(DS_Rectangle);
  Drag({{60, 60}, {140, 120}, {220, 180}});
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  // On the rectangle's outline: the inside of an unfilled rectangle is not the item.
  const TFloatRect r = FSheet->DrawObjectList()[0]->Location();
  const QPoint edge = FPanel->Layers().BitmapToView(QPointF(r.Left, (r.Top + r.Bottom) / 2)).toPoint();
  QTest::mouseClick(FView.get(), Qt::RightButton, Qt::NoModifier, edge);
  ASSERT_TRUE(FView->ItemMenu()->IsPopup());
  EXPECT_EQ(FView->ItemMenu()->Items().Item(0)->Caption, QStringLiteral("删除"));
  FView->ItemMenu()->Hide();
}

TEST_F(PaintBoxViewTest, DoubleClickOnATextNoteOpensTheEditorBox) {
  auto* note = dynamic_cast<T2DTextItem*>(FPanel->Add2DControl(CS_Text, 100, 100));
  ASSERT_NE(note, nullptr);
  note->SetText(QStringLiteral("旧的文字"));
  const QPoint inside =
      FPanel->Layers().BitmapToView(QPointF(note->Location().Left + 40, note->Location().Top + 30)).toPoint();
  QTest::mouseDClick(FView.get(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(FView->Editor()->OwnerItem(), note);
  EXPECT_TRUE(FView->Editor()->isVisible());
  EXPECT_EQ(FView->Editor()->toPlainText(), QStringLiteral("旧的文字"));
  // Typing goes into the box, and deselecting writes it into the note.
  QTest::keyClicks(FView->Editor(), QStringLiteral(" new"));
  FPanel->ClearSelection();
  EXPECT_EQ(note->Text(), QStringLiteral("旧的文字 new"));
  EXPECT_TRUE(FView->Editor()->isHidden());
}

// The editor box holds no more than a note: what is typed, pasted into the box or composed past the
// bound is cut from the end of what came in, the note takes what the box holds, one undo step takes
// back the input with its cut, and the user is told once a note's editing.
TEST_F(PaintBoxViewTest, InputPastWhatANoteHoldsIsRefusedAndToldOnce) {
  constexpr qsizetype kBound = sketra::drawing::kMaxNoteTextLength;
  QStringList shown;
  FPanel->OnShowMessage = [&shown](const QString& AText) { shown << AText; };
  auto* note = dynamic_cast<T2DTextItem*>(FPanel->Add2DControl(CS_Text, 100, 100));
  ASSERT_NE(note, nullptr);
  // Lines of a real note's length: one paragraph of a hundred thousand characters is laid out anew on
  // every key, which the box does slowly.
  QString start;
  while (start.size() < kBound - 3) start += start.size() % 80 == 79 ? QLatin1Char('\n') : QLatin1Char('a');
  note->SetText(start);
  const QPoint inside =
      FPanel->Layers().BitmapToView(QPointF(note->Location().Left + 40, note->Location().Top + 30)).toPoint();
  QTest::mouseDClick(FView.get(), Qt::LeftButton, Qt::NoModifier, inside);
  TViewTextEditor* box = FView->Editor();
  ASSERT_EQ(box->OwnerItem(), note);
  const auto compose = [box](const QString& AText) {
    QInputMethodEvent e;
    e.setCommitString(AText);
    QApplication::sendEvent(box, &e);
  };
  struct TStep {
    const char* Name;
    std::function<void()> Input;
    QString Text;  // what the box and the note hold afterwards
    int Told;      // messages shown so far
  };
  const TStep steps[] = {
      {"typed up to one short", [&] { QTest::keyClicks(box, QStringLiteral("bc")); }, start + "bc", 0},
      {"typed past", [&] { QTest::keyClicks(box, QStringLiteral("def")); }, start + "bcd", 1},
      {"typed past again: told once", [&] { QTest::keyClicks(box, QStringLiteral("gh")); }, start + "bcd", 1},
      {"backspace", [&] { QTest::keyClick(box, Qt::Key_Backspace); }, start + "bc", 1},
      {"a pair that fits only in half", [&] { compose(QString::fromUtf8("\U0001F600")); }, start + "bc", 1},
      {"pasted into the box",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("XYZ") + QString(300000, QLatin1Char('z')));
         QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
       },
       start + "bcX", 1},
      {"undone with its cut", [&] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); }, start + "bc", 1},
      {"typed at the start",
       [&] {
         QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
         QTest::keyClicks(box, QStringLiteral("12"));
       },
       "1" + start + "bc", 1},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Input();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->toPlainText().size(), step.Text.size());
    EXPECT_TRUE(box->toPlainText() == step.Text) << box->toPlainText().right(8).toStdString();
    EXPECT_TRUE(note->Text() == step.Text) << "the note holds what the box holds";
    EXPECT_EQ(shown.size(), step.Told);
  }
  EXPECT_EQ(shown.value(0), sketra::drawing::NoteTextTooLongMessage());
  EXPECT_TRUE(FSheet->Modified());

  // Editing the note again tells again.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(box->isHidden());
  EXPECT_EQ(note->Text().size(), kBound);
  QTest::mouseDClick(FView.get(), Qt::LeftButton, Qt::NoModifier, inside);
  ASSERT_EQ(box->OwnerItem(), note);
  QTest::keyClicks(box, QStringLiteral("w"));
  QCoreApplication::processEvents();
  EXPECT_EQ(note->Text().size(), kBound);
  EXPECT_EQ(shown.size(), 2);
}

TEST_F(PaintBoxViewTest, ScrollBarsAppearWhenZoomedInAndScrollTheView) {
  EXPECT_FALSE(FView->VertScrollBar()->isVisible());
  EXPECT_FALSE(FView->HorzScrollBar()->isVisible());
  FPanel->ChangeScale(5);  // 3x: 1200 x 900 in a 400 x 300 view
  QCoreApplication::processEvents();
  TXGScrollBar* vbar = FView->VertScrollBar();
  TXGScrollBar* hbar = FView->HorzScrollBar();
  ASSERT_TRUE(vbar->isVisible());
  ASSERT_TRUE(hbar->isVisible());
  EXPECT_EQ(vbar->geometry(), QRect(389, 0, 11, 289));
  EXPECT_EQ(hbar->geometry(), QRect(0, 289, 389, 11));
  const double y0 = FPanel->ScrollY();
  // The thumb shows where the view is scrolled.
  EXPECT_NEAR(vbar->Percent(), y0 / (900 - 300) * 100, 0.5);
  // A press on the track near the end pulls the thumb there and scrolls the view down.
  QTest::mousePress(vbar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 280));
  QTest::mouseRelease(vbar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 280));
  EXPECT_GT(FPanel->ScrollY(), y0);
  EXPECT_NEAR(FPanel->ScrollY(), FPanel->VertScrollBar().Percent * (900 - 300) / 100, 1);
  QTest::mousePress(hbar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
  QTest::mouseRelease(hbar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
  EXPECT_EQ(FPanel->ScrollX(), 0);
  // The wheel scrolls too, and the thumb follows.
  const double percent = vbar->Percent();
  QTest::mouseMove(FView.get(), QPoint(200, 150));
  QWheelEvent wheel(QPointF(200, 150), FView->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(FView.get(), &wheel);
  EXPECT_LT(vbar->Percent(), percent);
  Grab();
  FPanel->ChangeScale(3);
  QCoreApplication::processEvents();
  EXPECT_FALSE(vbar->isVisible());
  EXPECT_FALSE(hbar->isVisible());
}

TEST_F(PaintBoxViewTest, HorizontalBarCanLiveInAnotherPanel) {
  auto bottom = std::make_unique<QWidget>();
  bottom->resize(500, 30);
  bottom->show();
  FView->SetHorzScrollBarParent(bottom.get());
  FPanel->ChangeScale(5);
  TXGScrollBar* hbar = FView->HorzScrollBar();
  EXPECT_EQ(hbar->parentWidget(), bottom.get());
  EXPECT_EQ(hbar->geometry(), QRect(0, 19, 500, 11));
  EXPECT_EQ(hbar->Color(), QColor(0xEA, 0xEF, 0xF3));
  EXPECT_FALSE(hbar->isHidden());
  EXPECT_EQ(FView->VertScrollBar()->geometry(), QRect(389, 0, 11, 300)) << "the view's bottom is free";
  bottom->resize(600, 30);
  EXPECT_EQ(hbar->geometry(), QRect(0, 19, 600, 11));
  // The other panel going first leaves the view a working bar of its own.
  bottom.reset();
  ASSERT_NE(FView->HorzScrollBar(), nullptr);
  EXPECT_EQ(FView->HorzScrollBar()->parentWidget(), FView.get());
  EXPECT_FALSE(FView->HorzScrollBar()->isHidden());
  EXPECT_EQ(FView->HorzScrollBar()->geometry(), QRect(0, 289, 389, 11));
}

TEST_F(PaintBoxViewTest, DroppedPictureFilesArePlaced) {
  QImage small(60, 40, QImage::Format_ARGB32);
  small.fill(0xFF20C040u);
  const QString png = FTemp.filePath(QStringLiteral("drop.PNG"));
  ASSERT_TRUE(small.save(png, "PNG"));
  const QString txt = FTemp.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(png)});
  QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FView.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FView.get(), &drop);
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  EXPECT_EQ(FSheet->DrawObjectList()[0]->DrawStyte, DS_Picture);
  EXPECT_EQ(FView->DropedFile(), png);
  // The picture's top-left lies where it was dropped (it used to land in the middle of the view).
  EXPECT_EQ(FSheet->DrawObjectList()[0]->Location().Left, 200);
  EXPECT_EQ(FSheet->DrawObjectList()[0]->Location().Top, 150);
  EXPECT_TRUE(Near(Grab().pixel(200 + 30, 150 + 20), 0xFF20C040u, 40));
}

TEST_F(PaintBoxViewTest, DroppedPictureLiesAtTheDropPointInsideThePicture) {
  QImage small(60, 40, QImage::Format_ARGB32);
  small.fill(0xFF20C040u);
  const QString png = FTemp.filePath(QStringLiteral("drop.png"));
  ASSERT_TRUE(small.save(png, "PNG"));
  auto drop = [&](const QStringList& AFiles, QPoint AAt) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : AFiles) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(AAt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &enter);
    QDragMoveEvent move(AAt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &move);
    QDropEvent e(QPointF(AAt), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &e);
    return e.isAccepted();
  };
  struct TCase {
    const char* Label;
    int ScaleIndex;
    QPoint Scroll;
    QPoint At;
    QPointF TopLeft;  // picture coordinates
  };
  // The item is the picture's bitmap, 64 x 44 (a PNG keeps a margin of 2).
  const TCase cases[] = {
      {"at 100 %", 3, {0, 0}, {120, 70}, {120, 70}},
      {"at the bottom right, kept inside", 3, {0, 0}, {395, 295}, {400 - 64, 300 - 44}},
      {"at 200 %, scrolled", 4, {200, 100}, {100, 60}, {150, 80}},
      {"at 200 %, the far corner", 4, {400, 300}, {399, 299}, {400 - 64, 300 - 44}},
      {"at 50 %, beside the centred picture", 1, {0, 0}, {20, 10}, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FPanel->ChangeScale(c.ScaleIndex);
    FPanel->SetScrollPosition(c.Scroll.x(), c.Scroll.y());
    const int count = FSheet->DrawObjectList().Count();
    EXPECT_TRUE(drop({png}, c.At));
    ASSERT_EQ(FSheet->DrawObjectList().Count(), count + 1);
    const TFloatRect r = FSheet->DrawObjectList().Last()->Location();
    EXPECT_EQ(QPointF(r.Left, r.Top), c.TopLeft);
    EXPECT_EQ(r.Right - r.Left, 64);
    EXPECT_EQ(r.Bottom - r.Top, 44);
  }

  // Several pictures at once lie 30 pixels apart, each inside the picture.
  FPanel->ChangeScale(3);
  FPanel->SetScrollPosition(0, 0);
  const int before = FSheet->DrawObjectList().Count();
  EXPECT_TRUE(drop({png, png, png}, {100, 200}));
  ASSERT_EQ(FSheet->DrawObjectList().Count(), before + 3);
  const QPointF tops[] = {{100, 200}, {130, 230}, {160, 256}};
  for (int i = 0; i < 3; ++i) {
    const TFloatRect r = FSheet->DrawObjectList()[before + i]->Location();
    EXPECT_EQ(QPointF(r.Left, r.Top), tops[i]) << i;
  }
}

TEST_F(PaintBoxViewTest, DroppedFilesThatAreNoPictureAreNamedToTheTip) {
  QImage small(60, 40, QImage::Format_ARGB32);
  small.fill(0xFF20C040u);
  const QString png = FTemp.filePath(QStringLiteral("drop.png"));
  ASSERT_TRUE(small.save(png, "PNG"));
  auto file = [&](const char* AName, const QByteArray& AData) {
    const QString name = FTemp.filePath(QString::fromUtf8(AName));
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
    return name;
  };
  const QString txt = file("notes.txt", "not a picture");
  const QString fake = file("fake.png", "not a png either");
  const QString doc = file("plan.pdf", "%PDF-1.4");
  QStringList tips;
  FPanel->OnTipText = [&](const QString& AText) { tips << AText; };
  auto drop = [&](const QStringList& AFiles) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : AFiles) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &enter);
    QDropEvent e(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FView.get(), &e);
  };
  struct TCase {
    const char* Label;
    QStringList Files;
    int Placed;
    QString Tip;  // empty: no word
  };
  const QString kinds = QStringLiteral("只能放入 BMP、JPG、PNG 或 GIF 图片");
  const TCase cases[] = {
      {"a text file", {txt}, 0, QStringLiteral("「notes.txt」不是图片，没有放入；") + kinds},
      {"a picture's name on something else",
       {fake},
       0,
       QStringLiteral("「fake.png」不是图片，没有放入；") + kinds},
      {"a picture and two others",
       {txt, png, doc},
       1,
       QStringLiteral("「notes.txt」等 2 个文件不是图片，没有放入；") + kinds},
      {"a picture alone", {png}, 1, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    tips.clear();
    const int count = FSheet->DrawObjectList().Count();
    drop(c.Files);
    EXPECT_EQ(FSheet->DrawObjectList().Count(), count + c.Placed);
    EXPECT_EQ(tips, c.Tip.isEmpty() ? QStringList() : QStringList{c.Tip});
  }
}

TEST_F(PaintBoxViewTest, CursorFollowsTheTool) {
  FPanel->SetDrawStyte(DS_Pen);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), FView->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(FView.get(), &enter);
  EXPECT_EQ(FView->cursor().shape(), Qt::BitmapCursor) << "the skin's pen cursor";
  FPanel->SetDrawStyte(DS_Eraser);
  QApplication::sendEvent(FView.get(), &enter);
  EXPECT_EQ(FView->cursor().shape(), Qt::BlankCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(FView.get(), &leave);
  EXPECT_EQ(FView->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(TPaintBox32Ex::CursorFor(-7).shape(), Qt::SizeVerCursor);
  EXPECT_EQ(TPaintBox32Ex::CursorFor(-9).shape(), Qt::SizeHorCursor);
}

TEST_F(PaintBoxViewTest, EraserCircleFollowsTheMouseWithoutAButton) {
  FPanel->SetDrawStyte(DS_Eraser);
  QEnterEvent enter(QPointF(150, 150), QPointF(150, 150), FView->mapToGlobal(QPointF(150, 150)));
  QApplication::sendEvent(FView.get(), &enter);
  Move(QPoint(150, 150), Qt::NoButton);
  EXPECT_EQ(FPanel->MouseCenter().X, 150);
  EXPECT_EQ(FPanel->MouseCenter().Y, 150);
  const QImage shot = Grab();
  // Radius 10 at 100 %: the ring inverts the washed picture, the centre keeps it.
  EXPECT_FALSE(Near(shot.pixel(160, 150), shot.pixel(150, 150), 40));
  EXPECT_TRUE(Near(shot.pixel(150, 150), shot.pixel(20, 20), 2));
}

TEST_F(PaintBoxViewTest, SpaceHeldDragsTheViewInsteadOfDrawing) {
  FPanel->ChangeScale(5);
  FPanel->SetDrawStyte(DS_Pen);
  FView->setFocus();
  QTest::keyPress(FView.get(), Qt::Key_Space);
  EXPECT_TRUE(FPanel->VKSPACEDown());
  const double x0 = FPanel->ScrollX(), y0 = FPanel->ScrollY();
  Drag({{200, 150}, {180, 140}, {150, 120}});
  EXPECT_NEAR(FPanel->ScrollX(), x0 + 50, 1);
  EXPECT_NEAR(FPanel->ScrollY(), y0 + 30, 1);
  EXPECT_FALSE(FSheet->Modified());
  QTest::keyRelease(FView.get(), Qt::Key_Space);
  EXPECT_FALSE(FPanel->VKSPACEDown());
}

TEST_F(PaintBoxViewTest, EditorBoxIsLentToThePanel) {
  TViewTextEditor* editor = FView->Editor();
  EXPECT_EQ(FPanel->Editor(), editor);
  EXPECT_EQ(editor->parentWidget(), FView.get());
  EXPECT_TRUE(editor->isHidden());
  EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(Qt::black));
  editor->SetText(QStringLiteral("第一行\nsecond line"));
  editor->Show();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("第一行\u2029second line"));
  editor->Hide();
}

TEST_F(PaintBoxViewTest, TextNoteBeingEditedSurvivesTheViewGoingFirst) {
  T2DDrawObjectItem* note = FPanel->Add2DControl(CS_Text, 100, 100);
  ASSERT_NE(note, nullptr);
  auto* text = dynamic_cast<T2DTextItem*>(note);
  ASSERT_NE(text, nullptr);
  FView->Editor()->SetOwnerItem(text);
  FView->Editor()->SetText(QStringLiteral("typed"));
  FView.reset();
  EXPECT_EQ(FPanel->Editor(), nullptr);
  EXPECT_EQ(text->Text(), QStringLiteral("typed")) << "what was typed goes into the note";
  FPanel.reset();  // the orphaned box goes with the panel, the note's destructor still reaching it
}

TEST_F(PaintBoxViewTest, LoadingPictureShowsUntilTheProjectPictureArrives) {
  T2DDrawPanel empty;
  TPaintBox32Ex view;
  view.resize(400, 300);
  view.SetDrawPanel(&empty);
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int drawn = 0;
  for (int y = 0; y < 300; y += 2)
    for (int x = 0; x < 400; x += 2)
      if (shot.pixel(x, y) != 0xFFFFFFFFu) ++drawn;
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(shot.pixel(2, 2), 0xFFFFFFFFu);
  const QString file = FTemp.filePath(QStringLiteral("late.png"));
  QImage picture(400, 300, QImage::Format_ARGB32);
  picture.fill(kPictureColor);
  ASSERT_TRUE(picture.save(file, "PNG"));
  ASSERT_TRUE(empty.LoadPicture(file));
  EXPECT_TRUE(Near(view.grab().toImage().pixel(200, 150), kPictureColor, 2));
}

TEST_F(PaintBoxViewTest, ViewOutlivesItsPanel) {
  FPanel->Add2DControl(CS_Text, 100, 100);
  FPanel.reset();
  EXPECT_EQ(FView->DrawPanel(), nullptr);
  const QImage shot = Grab();
  EXPECT_EQ(shot.pixel(200, 150), 0xFFFFFFFFu);
}

// What the view's widget repaints: a pen point only the square around it, never the whole window.
TEST_F(PaintBoxViewTest, APenPointRepaintsOnlyTheSquareItTouched) {
  struct TPaintSpy : QObject {
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } spy;
  FView->installEventFilter(&spy);
  FPanel->SetDrawStyte(DS_Pen);
  QTest::mousePress(FView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTRY_VERIFY(!spy.Painted.isEmpty());
  QTest::qWait(20);
  spy.Painted = QRegion();
  FTick += 10;
  Move(QPoint(110, 104), Qt::LeftButton);
  QTRY_VERIFY(!spy.Painted.isEmpty());
  QTest::qWait(20);
  const QRect painted = spy.Painted.boundingRect();
  EXPECT_TRUE(painted.contains(QPoint(105, 102))) << "the ink between the two points";
  EXPECT_LT(painted.width() * painted.height(), 60 * 60) << "not the whole 400 x 300 view";
  QTest::mouseRelease(FView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 104));
  // The screen shows what a view painted from scratch shows.
  TBitmap32 scratch;
  FPanel->PaintViewFromScratch(scratch);
  const QImage shot = Grab();
  EXPECT_EQ(shot.pixel(105, 102), scratch.Pixel(105, 102));
  EXPECT_EQ(shot.pixel(300, 200), scratch.Pixel(300, 200));
}

}  // namespace

TEST(PaintBoxSwipe, HorizontalSwipesAreTheSheetGestures) {
  const struct {
    qreal Angle;
    int Id;
  } cases[] = {{180, 1}, {170, 1}, {200, 1}, {0, 2},   {20, 2},
               {350, 2}, {-10, 2}, {90, 0},  {270, 0}, {135, 0}};
  for (const auto& c : cases) EXPECT_EQ(TPaintBox32Ex::SwipeGestureId(c.Angle), c.Id) << c.Angle;
}

TEST_F(PaintBoxViewTest, ThreeFingerSwipesHideTheSheetOrAskForANewOne) {
  // One device for the whole run: Qt keeps a registered device until the program ends.
  static QPointingDevice* const touch = QTest::createTouchDevice();
  FView->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
  int asked = 0;
  FView->DrawPanel()->OnRightGesture = [&asked] { ++asked; };
  // Three fingers together across the view, in steps, as the platform's swipe recogniser needs.
  auto swipe = [&](int ADx) {
    const QList<QPoint> start = {{200, 150}, {200, 190}, {200, 230}};
    QTest::touchEvent(FView.get(), touch).press(0, start[0]).press(1, start[1]).press(2, start[2]);
    for (int step = 1; step <= 10; ++step) {
      QTest::qWait(5);
      auto seq = QTest::touchEvent(FView.get(), touch);
      for (int f = 0; f < 3; ++f) seq.move(f, start[f] + QPoint(ADx * step / 10, 0));
    }
    auto end = QTest::touchEvent(FView.get(), touch);
    for (int f = 0; f < 3; ++f) end.release(f, start[f] + QPoint(ADx, 0));
  };
  swipe(150);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(FSheet->Visible());
  swipe(-150);
  EXPECT_FALSE(FSheet->Visible());
  EXPECT_EQ(asked, 1);
}
