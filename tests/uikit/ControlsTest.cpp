#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "uikit/THintControl.h"
#include "uikit/TXGCheckBox.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGEdit.h"
#include "uikit/TXGMenuPopWindow.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGTitleControl.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGShape.h"

TEST(Shape, CornersNamedInTheSetAreCut) {
  const QPolygonF all = XGShapePolygon(QRect(0, 0, 20, 10), 3, RT_All);
  EXPECT_EQ(all.size(), 8);
  EXPECT_EQ(all[0], QPointF(0, 3));
  EXPECT_EQ(all[1], QPointF(3, 0));
  EXPECT_EQ(XGShapePolygon(QRect(0, 0, 20, 10), 3, RT_TopLeft).size(), 5);
  EXPECT_EQ(XGShapePolygon(QRect(0, 0, 20, 10), 0, RT_All).size(), 4);
}

namespace {
QImage FrameImage(int radius) {
  QImage img(10, 10, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  XGDrawFrame(p, img.rect(), radius, RT_All, LR_All, Qt::black);
  return img;
}
}  // namespace

TEST(Shape, FrameOfRadiusOneHasSquareCorners) {
  const QImage one = FrameImage(1);
  EXPECT_EQ(one.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(one.pixelColor(9, 9), QColor(Qt::black));
  const QImage three = FrameImage(3);
  EXPECT_EQ(three.pixelColor(0, 0), QColor(Qt::white));  // cut by the diagonal
  EXPECT_EQ(three.pixelColor(1, 1), QColor(Qt::black));
  EXPECT_EQ(three.pixelColor(2, 0), QColor(Qt::black));
  EXPECT_EQ(three.pixelColor(5, 5), QColor(Qt::white));
}

TEST(ToolButton, PartsOfADropDownButton) {
  const QSize s(40, 24);
  EXPECT_EQ(XGButtonPartAt(s, 12, true, {5, 5}), TXGButtonPart::Left);
  EXPECT_EQ(XGButtonPartAt(s, 12, true, {27, 5}), TXGButtonPart::Left);
  EXPECT_EQ(XGButtonPartAt(s, 12, true, {28, 5}), TXGButtonPart::Drop);
  EXPECT_EQ(XGButtonPartAt(s, 12, true, {39, 23}), TXGButtonPart::Drop);
  EXPECT_EQ(XGButtonPartAt(s, 12, true, {40, 5}), TXGButtonPart::None);
  EXPECT_EQ(XGButtonPartAt(s, 12, false, {35, 5}), TXGButtonPart::Left);
}

TEST(ToolButton, ReleaseInTheLeftPartClicksAndInTheDropPartOpensTheMenu) {
  QWidget parent;
  parent.resize(200, 200);
  auto* b = new TXGToolButton(&parent);
  b->setGeometry(10, 10, 40, 24);
  b->SetIsDropDown(true);
  TXGPopupMenu menu(b);
  menu.ShowShadow = false;
  menu.Items().Add("x");
  b->DropMenu = &menu;
  int clicks = 0;
  b->OnClick = [&](QWidget*) { ++clicks; };
  parent.show();
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(menu.IsPopup());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(35, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(menu.IsPopup());
  EXPECT_EQ(menu.RootWindow()->pos(), b->mapToGlobal(QPoint(0, 24 + 1)));
  menu.Hide();
  // Pressed inside, released outside: nothing.
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(80, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(menu.IsPopup());
}

TEST(ToolButton, AutoDownTogglesOnPress) {
  TXGToolButton b;
  b.SetAutoDown(true);
  b.show();
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(b.IsDown());
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(b.IsDown());
}

TEST(ColorButton, OnlyThePressedOneOfAParentIsDown) {
  TXGPanel panel;
  std::vector<TXGColorButton*> buttons;
  for (int i = 0; i < 4; ++i) {
    buttons.push_back(new TXGColorButton(&panel));
    buttons.back()->move(i * 22, 0);
  }
  TXGColorButton elsewhere;  // another parent is not affected
  elsewhere.SetIsDown(true);
  panel.show();
  QTest::mousePress(buttons[2], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mousePress(buttons[1], Qt::LeftButton, {}, QPoint(5, 5));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->IsDown(), i == 1) << i;
  buttons[3]->SetIsDown(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->IsDown(), i == 3) << i;
  EXPECT_TRUE(elsewhere.IsDown());
}

TEST(Edit, MaximumLengthHoldsForTypingPastingAndInputMethods) {
  TXGEdit edit;
  edit.SetMaxLength(5);
  edit.show();
  edit.setFocus();
  QTest::keyClicks(edit.Editor(), "abcdefgh");
  EXPECT_EQ(edit.Text(), "abcde");
  edit.SetText(QString());
  QInputMethodEvent preedit(QStringLiteral("liusuanzhi"), {});
  QApplication::sendEvent(edit.Editor(), &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("硫酸纸图层名称"));
  QApplication::sendEvent(edit.Editor(), &commit);
  EXPECT_EQ(edit.Text(), QStringLiteral("硫酸纸图层"));
  edit.SetMaxLength(0);  // no limit again
  edit.SetText(QString(300, QLatin1Char('x')));
  EXPECT_EQ(edit.Text().size(), 300);
}

TEST(Edit, SelectionAndClipboard) {
  TXGEdit edit;
  edit.show();
  edit.SetText(QStringLiteral("硫酸纸 7"));
  edit.SetSelStart(0);
  edit.SetSelLength(3);
  EXPECT_EQ(edit.SelLength(), 3);
  edit.Editor()->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("硫酸纸"));
  int changes = 0;
  edit.OnChange = [&](QWidget* sender) {
    EXPECT_EQ(sender, &edit);
    ++changes;
  };
  edit.SetText("x");
  EXPECT_EQ(changes, 1);
}

TEST(Edit, KeysReachTheOwnerWithTheEditAsSender) {
  TXGEdit edit;
  edit.show();
  std::vector<int> keys;
  edit.OnKeyDown = [&](QWidget* sender, QKeyEvent* k) {
    EXPECT_EQ(sender, &edit);
    keys.push_back(k->key());
    return k->key() == Qt::Key_B;  // swallowed
  };
  QTest::keyClicks(edit.Editor(), "abc");
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C}));
  EXPECT_EQ(edit.Text(), "ac");
}

TEST(Edit, ButtonAreaRunsTheButtonClick) {
  QImage icon(12, 12, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  TXGEdit edit;
  edit.resize(120, 24);
  edit.SetIsShowIcon(true);
  edit.SetDefaultIcon(icon);
  int clicks = 0;
  edit.OnButtonClick = [&](QWidget*) { ++clicks; };
  edit.show();
  const QRect br = edit.ButtonRect();
  EXPECT_EQ(br, QRect(QPoint(120 - 12 - 4, 2), QPoint(117, 21)));
  QTest::mouseClick(&edit, Qt::LeftButton, {}, br.center());
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(2, 12));
  EXPECT_EQ(clicks, 1);
  // The inner edit leaves room for the icon.
  EXPECT_LE(edit.Editor()->geometry().right(), 120 - 12 - 2 - 4);
}

TEST(CheckBox, SpaceTogglesOtherKeysDoNot) {
  TXGCheckBox box;
  box.SetCaption("Show");
  box.show();
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_TRUE(box.Checked());
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_A);
  EXPECT_TRUE(box.Checked());
  QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(8, 8));
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(box.height(), 20);
}

TEST(Hint, TheSameTextDoesNotRestartTheTimer) {
  THintControl hint;
  hint.ShowHint("name", QPoint(10, 10), 1000, 200);
  ASSERT_TRUE(hint.IsVisible());
  QTest::qWait(120);
  const int left = hint.RemainingTime();
  hint.ShowHint("name", QPoint(10, 10), 1000, 200);
  EXPECT_LE(hint.RemainingTime(), left);
  hint.ShowHint("other", QPoint(10, 10), 1000, 200);
  EXPECT_GT(hint.RemainingTime(), left);
  EXPECT_EQ(hint.Text(), "other");
  hint.ShowHint(QString(), QPoint(), 1000, 200);
  EXPECT_FALSE(hint.IsVisible());
  hint.ShowHint("gone soon", QPoint(10, 10), 50, 200);
  QTest::qWait(150);
  EXPECT_FALSE(hint.IsVisible());
}

TEST(TitleControl, ButtonsRunTheirActionsAndSizeTheRow) {
  QWidget form;
  form.resize(400, 300);
  auto* title = new TXGTitleControl(&form);
  int mins = 0, maxs = 0, closes = 0, reports = 0;
  title->SetButtonEvent([&] { ++mins; }, [&] { ++maxs; }, [&] { ++closes; }, [&] { ++reports; });
  title->SetButtonTypes(sbClose | sbMin | sbMax | sbReport);
  EXPECT_EQ(title->width(), 120);
  form.show();
  for (auto t : {sbMin, sbMax, sbClose, sbReport})
    QTest::mouseClick(title->Button(t), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(mins, 1);
  EXPECT_EQ(maxs, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(reports, 1);
  title->AutoChageState();
  EXPECT_EQ(maxs, 2);
  title->SetButtonTypes(sbClose | sbMin);
  EXPECT_EQ(title->width(), 60);
  EXPECT_FALSE(title->Button(sbMax)->isVisible());
  // Close is the rightmost button.
  EXPECT_EQ(title->Button(sbClose)->geometry().right(), title->width() - 1);
}

TEST(TitleControl, MaximiseButtonShowsRestoreWhileTheFormIsMaximised) {
  QWidget form;
  auto* title = new TXGTitleControl(&form);
  title->SetButtonEvent({}, [&] { form.isMaximized() ? form.showNormal() : form.showMaximized(); }, {}, {});
  form.show();
  EXPECT_EQ(title->Button(sbMax)->toolTip(), QStringLiteral("最大化"));
  QTest::mouseClick(title->Button(sbMax), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(form.isMaximized());
  EXPECT_EQ(title->Button(sbMax)->toolTip(), QStringLiteral("还原"));
}
