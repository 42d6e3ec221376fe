#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "uikit/TDxShadow.h"
#include "uikit/TFormShadow.h"
#include "uikit/TVclDialogForm.h"
#include "uikit/TVclMinDlgForm.h"
#include "uikit/TVclTitleForm.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/TXGPanel.h"
#include "uikit/XGCompositor.h"
#include "uikit/XGFormHitTest.h"

TEST(FormHitTest, EdgesAndCornersInOrder) {
  const int W = 200, H = 100;
  struct Case {
    int x, y;
    TXGFormHit hit;
  } cases[] = {
      {0, 0, TXGFormHit::TopLeft},        {2, 2, TXGFormHit::TopLeft},
      {3, 3, TXGFormHit::TopLeft},        {4, 3, TXGFormHit::Top},
      {199, 0, TXGFormHit::TopRight},     {197, 3, TXGFormHit::TopRight},
      {196, 3, TXGFormHit::Top},          {0, 99, TXGFormHit::BottomLeft},
      {3, 97, TXGFormHit::BottomLeft},    {199, 99, TXGFormHit::BottomRight},
      {197, 97, TXGFormHit::BottomRight}, {0, 50, TXGFormHit::Left},
      {3, 50, TXGFormHit::Left},          {199, 50, TXGFormHit::Right},
      {197, 50, TXGFormHit::Right},       {100, 0, TXGFormHit::Top},
      {100, 99, TXGFormHit::Bottom},      {100, 96, TXGFormHit::Default},
      {4, 50, TXGFormHit::Default},       {196, 50, TXGFormHit::Default},
      {100, 50, TXGFormHit::Default},
  };
  for (const auto& c : cases) EXPECT_EQ(XGFormHitTest(c.x, c.y, W, H), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(XGFormHitTest(2, 2, W, H, false), TXGFormHit::Default);
}

namespace {
class ResizableForm : public TVclTitleForm {
 public:
  int GetWindowButtons() override { return 2 | 4; }
  std::vector<std::string> log;
  void DoInitFormFinish() override {
    log.push_back(isVisible() ? "init-visible" : "init-hidden");
    TVclTitleForm::DoInitFormFinish();
  }
  int minimises = 0;
  void DoMinimize() override { ++minimises; }
};

class FixedForm : public TVclTitleForm {};
}  // namespace

TEST(Forms, OnlyFormsWithAMaximiseButtonResize) {
  ResizableForm r;
  FixedForm f;
  r.resize(200, 100);
  f.resize(200, 100);
  EXPECT_TRUE(r.IsResizable());
  EXPECT_FALSE(f.IsResizable());
  EXPECT_EQ(r.HitTest({2, 2}), TXGFormHit::TopLeft);
  EXPECT_EQ(f.HitTest({2, 2}), TXGFormHit::Default);
}

TEST(Forms, EdgeCursorShowsOverChildrenAtTheEdge) {
  ResizableForm form;
  form.resize(300, 200);
  auto* child = new TXGPanel(form.Host());
  child->setGeometry(0, 28, 300, 172);  // covers the left, right and bottom edges
  form.show();
  QTest::qWait(10);
  // Moves are sent straight to the child: the pointer is not really moved.
  auto move = [](QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  move(child, QPoint(1, 100));
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
  move(child, QPoint(298, 170));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
  move(child, QPoint(150, 80));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A form that cannot be resized never shows it.
  FixedForm fixed;
  fixed.resize(300, 200);
  fixed.show();
  move(fixed.Host(), QPoint(1, 100));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Forms, DeferredStartRunsOnceAfterCreationAndShow) {
  ResizableForm form;
  QTest::qWait(20);
  EXPECT_TRUE(form.log.empty());  // not on screen yet
  form.show();
  EXPECT_TRUE(form.log.empty());  // not from inside show()
  QTest::qWait(20);
  ASSERT_EQ(form.log.size(), 1u);
  EXPECT_EQ(form.log[0], "init-visible");
  EXPECT_TRUE(form.InitFormFinish());
  form.hide();
  form.show();
  QTest::qWait(20);
  EXPECT_EQ(form.log.size(), 1u);
}

TEST(Forms, TitleButtonsFollowTheFormsButtonSet) {
  ResizableForm form;
  form.resize(400, 300);
  form.show();
  QTest::qWait(10);
  TXGTitleControl* t = form.TitleCtl();
  EXPECT_TRUE(t->Button(sbMin)->isVisible());
  EXPECT_TRUE(t->Button(sbMax)->isVisible());
  EXPECT_FALSE(t->Button(sbReport)->isVisible());
  EXPECT_EQ(t->geometry().right(), form.width() - 2);
  QTest::mouseClick(t->Button(sbMin), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(form.minimises, 1);
  QTest::mouseClick(t->Button(sbMax), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(form.isMaximized());
  QTest::mouseClick(t->Button(sbMax), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form.isMaximized());
  QTest::mouseClick(t->Button(sbClose), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form.isVisible());
}

TEST(Forms, DoubleClickOnTheCaptionTogglesMaximisedOnlyWhenResizable) {
  ResizableForm r;
  r.resize(300, 200);
  r.show();
  QTest::qWait(10);
  QTest::mouseDClick(r.Host(), Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_TRUE(r.isMaximized());
  QTest::mouseDClick(r.Host(), Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_FALSE(r.isMaximized());
  QTest::mouseDClick(r.Host(), Qt::LeftButton, {}, QPoint(100, 100));  // below the caption
  EXPECT_FALSE(r.isMaximized());
  FixedForm f;
  f.resize(300, 200);
  f.show();
  QTest::mouseDClick(f.Host(), Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_FALSE(f.isMaximized());
}

TEST(Forms, MinimisingToTheTrayHidesTheWindow) {
  FixedForm f;
  f.SetIsMinToTray(true);
  f.show();
  QTest::qWait(10);
  f.showMinimized();
  QTest::qWait(10);
  EXPECT_FALSE(f.isVisible());
  f.Restore();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.isMinimized());
}

TEST(Forms, CaptionIsCentredOrAfterTheIcon) {
  FixedForm f;
  EXPECT_EQ(f.CaptionTextRect().left(), 22);
  f.SetIsShowFormIcon(false);
  EXPECT_EQ(f.CaptionTextRect().left(), 4);
}

TEST(Forms, NoShadowWithoutACompositorAndNoError) {
  XGSetCompositingOverride(0);
  FixedForm f;
  f.show();
  QTest::qWait(10);
  EXPECT_EQ(f.FormShadow(), nullptr);
  XGSetCompositingOverride(-1);
}

TEST(Forms, ShadowFollowsTheFormAndHidesWhenMaximised) {
  XGSetCompositingOverride(1);
  {
    ResizableForm f;
    f.resize(300, 200);
    f.move(100, 100);
    f.show();
    QTest::qWait(20);
    TFormShadow* s = f.FormShadow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BlendBmp().size(), QSize(316, 216));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->geometry(), QRect(f.x() - 8, f.y() - 8, 316, 216));
    f.showMaximized();
    QTest::qWait(10);
    EXPECT_FALSE(s->isVisible());
    f.showNormal();
    QTest::qWait(10);
    EXPECT_TRUE(s->isVisible());
    f.close();
    EXPECT_EQ(f.FormShadow(), nullptr);
  }
  XGSetCompositingOverride(-1);
}

TEST(Forms, DialogButtonsSetTheResult) {
  TVclDialogForm d;
  d.resize(300, 160);
  QTimer::singleShot(30, &d, [&] { QTest::mouseClick(d.BtnOk(), Qt::LeftButton, {}, QPoint(5, 5)); });
  EXPECT_EQ(d.ShowModal(), mrOk);
  EXPECT_FALSE(d.isVisible());
  QTimer::singleShot(30, &d, [&] { QTest::mouseClick(d.BtnCancle(), Qt::LeftButton, {}, QPoint(5, 5)); });
  EXPECT_EQ(d.ShowModal(), mrCancel);
  QTimer::singleShot(30, &d, [&] { d.close(); });
  EXPECT_EQ(d.ShowModal(), mrNone);
  EXPECT_EQ(d.BtnOk()->Caption(), QStringLiteral("确定"));
  EXPECT_EQ(d.BtnCancle()->Caption(), QStringLiteral("取消"));
  EXPECT_EQ(d.BottomPanel()->height(), 38);
}

TEST(Forms, DialogKeysFollowTheFocusedButton) {
  struct Case {
    bool cancelShown;
    bool focusOk;
    Qt::Key key;
    int result;
  } cases[] = {
      {true, true, Qt::Key_Return, mrOk},   {true, false, Qt::Key_Return, mrCancel},
      {true, true, Qt::Key_Space, mrOk},    {true, false, Qt::Key_Space, mrCancel},
      {true, true, Qt::Key_Escape, mrNone}, {true, false, Qt::Key_Escape, mrNone},
      {false, true, Qt::Key_Escape, mrOk},  {false, false, Qt::Key_Return, mrOk},
      {true, true, Qt::Key_Enter, mrOk},
  };
  for (const Case& c : cases) {
    TVclDialogForm d;
    d.resize(300, 160);
    d.BtnCancle()->setVisible(c.cancelShown);
    bool leftOpen = false;
    QTimer::singleShot(30, &d, [&] {
      TXGBitBtn* focus = c.focusOk || !c.cancelShown ? d.BtnOk() : d.BtnCancle();
      focus->setFocus();
      // Sent to the focused button: the form sees the key first.
      QTest::keyClick(focus, c.key);
      leftOpen = d.isVisible();
      if (leftOpen) d.close();
    });
    EXPECT_EQ(d.ShowModal(), c.result) << c.cancelShown << c.focusOk << c.key;
    EXPECT_FALSE(leftOpen) << c.cancelShown << c.focusOk << c.key;
  }
}

TEST(Forms, SmallDialogClosesOnEscapeAndHasASmallStrip) {
  TVclMinDlgForm d;
  d.resize(290, 141);
  d.show();
  QTest::qWait(20);
  EXPECT_EQ(d.Host()->FixHeight(), 18);
  EXPECT_FALSE(d.TitleCtl()->isVisible());
  EXPECT_EQ(d.BtnClose()->geometry(), QRect(290 - 18, 2, 16, 16));
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

TEST(MenuShadow, BrushFollowsDarknessSharpnessAndSize) {
  // Size 3, sharpness 5: no solid core, fading over sharpness + 1, nothing beyond radius 5.
  EXPECT_EQ(TDxShadow::BrushAlpha(0, 100, 5, 3), 100);
  EXPECT_EQ(TDxShadow::BrushAlpha(3, 100, 5, 3), 50);
  EXPECT_EQ(TDxShadow::BrushAlpha(5, 100, 5, 3), 16);
  EXPECT_EQ(TDxShadow::BrushAlpha(5.5, 100, 5, 3), 0);
  // Size 8, sharpness 5: a solid core of 3.
  EXPECT_EQ(TDxShadow::BrushAlpha(2.9, 150, 5, 8), 150);
  EXPECT_EQ(TDxShadow::BrushAlpha(3, 150, 5, 8), 150);
  EXPECT_EQ(TDxShadow::BrushAlpha(6, 150, 5, 8), 75);
}

TEST(MenuShadow, ShadowIsClearUnderTheOwnerAndSoftOutside) {
  const QSize owner(40, 30);
  const QImage img =
      TDxShadow::ComputeShadow(QRegion(0, 0, 40, 30), owner, 100, 5, 3, 0, 3, Qt::black, false);
  EXPECT_EQ(img.size(), QSize(46, 36));
  EXPECT_EQ(qAlpha(img.pixel(23, 15)), 0);  // under the owner
  EXPECT_GT(qAlpha(img.pixel(23, 35)), 0);  // below it (offset down)
  EXPECT_LT(qAlpha(img.pixel(23, 35)), 100);
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // the corner fades out
  const QImage masked =
      TDxShadow::ComputeShadow(QRegion(0, 0, 40, 30), owner, 100, 5, 3, 0, 3, Qt::black, true);
  EXPECT_EQ(qAlpha(masked.pixel(23, 15)), 100);
}

TEST(FormHitTest, TheShadowBandIsTheFormsResizeBorder) {
  // A 300 x 200 form with its 8-pixel shadow band: a 316 x 216 shadow window.
  const int SW = 316, SH = 216, S = 8;
  struct Case {
    int x, y;
    TXGFormHit hit;
  } cases[] = {
      {0, 0, TXGFormHit::TopLeft},         {11, 11, TXGFormHit::TopLeft},   {20, 2, TXGFormHit::Top},
      {315, 0, TXGFormHit::TopRight},      {2, 20, TXGFormHit::Left},       {0, 215, TXGFormHit::BottomLeft},
      {315, 215, TXGFormHit::BottomRight}, {2, 100, TXGFormHit::Left},      {315, 100, TXGFormHit::Right},
      {305, 100, TXGFormHit::Right},       {304, 100, TXGFormHit::Default}, {150, 0, TXGFormHit::Top},
      {150, 7, TXGFormHit::Top},           {150, 215, TXGFormHit::Bottom},  {150, 100, TXGFormHit::Default},
      {-1, 100, TXGFormHit::Default},      {316, 100, TXGFormHit::Default},
  };
  for (const auto& c : cases) EXPECT_EQ(XGShadowHitTest(c.x, c.y, SW, SH, S), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(XGShadowHitTest(2, 100, SW, SH, S, false), TXGFormHit::Default);
}

TEST(FormHitTest, DraggingAnEdgeKeepsTheOppositeOneAndTheLimits) {
  const QRect start(100, 100, 300, 200);
  const QSize min(50, 40), max(1000, 800);
  struct Case {
    TXGFormHit hit;
    QPoint delta;
    QRect want;
  } cases[] = {
      {TXGFormHit::Left, {-20, 7}, {80, 100, 320, 200}},
      {TXGFormHit::Right, {25, -9}, {100, 100, 325, 200}},
      {TXGFormHit::Top, {3, -10}, {100, 90, 300, 210}},
      {TXGFormHit::Bottom, {0, 15}, {100, 100, 300, 215}},
      {TXGFormHit::TopLeft, {10, 10}, {110, 110, 290, 190}},
      {TXGFormHit::BottomRight, {-5, 5}, {100, 100, 295, 205}},
      {TXGFormHit::TopRight, {5, 5}, {100, 105, 305, 195}},
      {TXGFormHit::BottomLeft, {5, 5}, {105, 100, 295, 205}},
      // Past the minimum the dragged edge stops; past the maximum too.
      {TXGFormHit::Left, {1000, 0}, {350, 100, 50, 200}},
      {TXGFormHit::Bottom, {0, -500}, {100, 100, 300, 40}},
      {TXGFormHit::Right, {5000, 0}, {100, 100, 1000, 200}},
      {TXGFormHit::Default, {30, 30}, start},
  };
  for (const auto& c : cases) EXPECT_EQ(XGResizeRect(start, c.hit, c.delta, min, max), c.want) << int(c.hit);
}

namespace {
class NoSyncForm : public ResizableForm {
 public:
  bool IsShadowSyncSize() override { return false; }
};

// Sends a mouse event to `w` for a global point.
void SendMouse(QWidget* w, QEvent::Type t, const QPoint& global, Qt::MouseButtons buttons) {
  const Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(t, QPointF(global - w->geometry().topLeft()), QPointF(global), b, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(Forms, DraggingTheShadowBandResizesTheFormLive) {
  XGSetCompositingOverride(1);
  {
    ResizableForm f;
    f.setGeometry(100, 100, 300, 200);
    f.show();
    QTest::qWait(20);
    TFormShadow* s = f.FormShadow();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->windowFlags() & Qt::WindowTransparentForInput);
    ASSERT_EQ(s->geometry(), QRect(92, 92, 316, 216));
    // The left band: the form's left edge follows the pointer, the right one stays.
    const QPoint at(94, 200);
    SendMouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(s->Resizing());
    EXPECT_TRUE(s->DragFullWindow());
    SendMouse(s, QEvent::MouseMove, at + QPoint(-20, 3), Qt::LeftButton);
    EXPECT_EQ(f.geometry(), QRect(80, 100, 320, 200));
    EXPECT_EQ(s->geometry(), QRect(72, 92, 336, 216));
    SendMouse(s, QEvent::MouseButtonRelease, at + QPoint(-20, 3), Qt::NoButton);
    EXPECT_FALSE(s->Resizing());
    // The bottom-right corner of the band.
    const QPoint corner(f.x() + f.width() + 7, f.y() + f.height() + 7);
    SendMouse(s, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    SendMouse(s, QEvent::MouseMove, corner + QPoint(30, 10), Qt::LeftButton);
    SendMouse(s, QEvent::MouseButtonRelease, corner + QPoint(30, 10), Qt::NoButton);
    EXPECT_EQ(f.geometry(), QRect(80, 100, 350, 210));
    EXPECT_EQ(s->BlendBmp().size(), QSize(366, 226));
    // Only the band takes the mouse.
    EXPECT_TRUE(s->mask().contains(QPoint(2, 100)));
    EXPECT_FALSE(s->mask().contains(QPoint(100, 100)));
    EXPECT_EQ(s->mask().boundingRect(), s->rect());
    // A press over the form's own area of the shadow is not a resize.
    SendMouse(s, QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
    EXPECT_FALSE(s->Resizing());
    f.close();
  }
  {
    // A form that cannot be resized: its shadow lets the mouse through and answers no edge.
    FixedForm f;
    f.show();
    QTest::qWait(20);
    ASSERT_NE(f.FormShadow(), nullptr);
    EXPECT_TRUE(f.FormShadow()->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_EQ(f.FormShadow()->HitTest({2, 2}), TXGFormHit::Default);
    f.close();
  }
  XGSetCompositingOverride(-1);
}

TEST(Forms, AFormThatDoesNotSyncGetsAnOutlineUntilTheDragEnds) {
  XGSetCompositingOverride(1);
  {
    NoSyncForm f;
    f.setGeometry(100, 100, 300, 200);
    f.show();
    QTest::qWait(20);
    TFormShadow* s = f.FormShadow();
    ASSERT_NE(s, nullptr);
    const QPoint at(406, 200);  // the right band
    SendMouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_FALSE(s->DragFullWindow());
    SendMouse(s, QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
    // Only the outline follows; the form keeps its size, and moving it does not pull the shadow back.
    EXPECT_EQ(f.geometry(), QRect(100, 100, 300, 200));
    EXPECT_EQ(s->geometry(), QRect(92, 92, 356, 216));
    f.move(101, 100);
    EXPECT_EQ(s->geometry(), QRect(92, 92, 356, 216));
    f.move(100, 100);
    const QImage outline = s->grab().toImage();
    EXPECT_EQ(qAlpha(outline.pixel(20, 20)), 0);  // no shadow picture inside the outline
    SendMouse(s, QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::NoButton);
    EXPECT_TRUE(s->DragFullWindow());
    EXPECT_EQ(f.geometry(), QRect(100, 100, 340, 200));
    EXPECT_EQ(s->geometry(), QRect(92, 92, 356, 216));
    EXPECT_EQ(s->BlendBmp().size(), QSize(356, 216));
    // The form's own edge starts the same outline drag.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(338, 100), QPointF(438, 200), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &press);
    EXPECT_TRUE(s->Resizing());
    EXPECT_FALSE(s->DragFullWindow());
    SendMouse(s, QEvent::MouseMove, QPoint(448, 200), Qt::LeftButton);
    EXPECT_EQ(f.width(), 340);
    SendMouse(s, QEvent::MouseButtonRelease, QPoint(448, 200), Qt::NoButton);
    EXPECT_EQ(f.geometry(), QRect(100, 100, 350, 200));
    f.resize(340, 200);
    QTest::qWait(10);
    // Hiding the form mid-drag drops the drag and leaves the form as it was.
    SendMouse(s, QEvent::MouseButtonPress, QPoint(446, 200), Qt::LeftButton);
    SendMouse(s, QEvent::MouseMove, QPoint(500, 200), Qt::LeftButton);
    f.hide();
    EXPECT_FALSE(s->Resizing());
    EXPECT_EQ(f.geometry(), QRect(100, 100, 340, 200));
    f.close();
  }
  XGSetCompositingOverride(-1);
}

TEST(MenuShadow, FollowsTheOwnersStates) {
  XGSetCompositingOverride(1);
  {
    QWidget owner;
    owner.setGeometry(200, 200, 80, 60);
    owner.show();
    QTest::qWait(20);
    TDxShadow s;
    s.Size = 3;
    s.CreateShadowWindow(&owner);
    QWidget* w = s.ShadowWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(86, 66));
    owner.showMinimized();
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    owner.showNormal();
    QTest::qWait(20);
    EXPECT_TRUE(w->isVisible());
    owner.showMaximized();
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    owner.showNormal();
    QTest::qWait(20);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), owner.size() + QSize(6, 6));
    // Smaller: at once. Larger: once the owner has painted at its new size.
    owner.resize(60, 40);
    QTest::qWait(20);
    EXPECT_EQ(w->size(), QSize(66, 46));
    owner.resize(100, 80);
    QTest::qWait(50);
    EXPECT_EQ(w->size(), QSize(106, 86));
    // Moves carry it along; hiding the owner hides it.
    owner.move(300, 300);
    QTest::qWait(20);
    EXPECT_EQ(w->pos(), owner.pos() + QPoint(3 - 3, 7 - 3));
    owner.hide();
    EXPECT_FALSE(w->isVisible());
  }
  XGSetCompositingOverride(-1);
}
