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
